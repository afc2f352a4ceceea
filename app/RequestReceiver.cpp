// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RequestReceiver.h"

#include "forms/UfrmMain.h"

namespace instance {

RequestReceiver::RequestReceiver(TfrmMain& window, QObject* parent) : QObject(parent), window_(window)
{}

void RequestReceiver::receive(const Request& request)
{
    // Clears only the minimized bit, so a window that was maximized before comes back maximized,
    // not at normal size.
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
    // Any other kind of request only brings the window forward.
    if (request.kind == Request::Kind::Dial)
        window_.handOver(request.number);
}

}  // namespace instance
