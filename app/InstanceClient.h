// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A second start of the program: hands its request to the copy already running.
#include <QString>

#include "app/InstanceRequest.h"

namespace instance {

// True when a copy listens at path and took the request; false when none answered.
bool HandToRunningCopy(const QString& path, const Request& request);

}  // namespace instance
