// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Carries out on the main window what a second start of the program asked for:
// the window comes to the front at once; a number is handed to the dialer,
// which shows it once no dial pass runs (DialSequence::handOver).
#include <QObject>

#include "app/InstanceRequest.h"

class TfrmMain;

namespace instance {

class RequestReceiver : public QObject {
public:
    explicit RequestReceiver(TfrmMain& window, QObject* parent = nullptr);

    void receive(const Request& request);

private:
    TfrmMain& window_;
};

}  // namespace instance
