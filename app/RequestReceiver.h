// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Carries out on the main window what a second start of the program asked for:
// the window comes to the front at once; a number goes into the display only
// when no dial pass is running, so a pass never dials a text that changed under it.
#include <QObject>
#include <QTimer>

#include <optional>
#include <string>

#include "app/InstanceRequest.h"

class TfrmMain;

namespace instance {

class RequestReceiver : public QObject {
public:
    explicit RequestReceiver(TfrmMain& window, QObject* parent = nullptr);

    void receive(const Request& request);

private:
    void placeNumber();

    TfrmMain& window_;
    // The latest number still waiting for a pass to end; a newer one replaces it.
    std::optional<std::string> pending_;
    QTimer retry_;
};

}  // namespace instance
