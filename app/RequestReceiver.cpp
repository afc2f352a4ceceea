// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RequestReceiver.h"

#include "forms/UfrmMain.h"

namespace instance {

namespace {
constexpr int kRetryMs = 50;
}

RequestReceiver::RequestReceiver(TfrmMain& window, QObject* parent) : QObject(parent), window_(window)
{
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &RequestReceiver::placeNumber);
}

void RequestReceiver::receive(const Request& request)
{
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
    if (request.kind != Request::Kind::Dial)
        return;
    pending_ = request.number;
    placeNumber();
}

void RequestReceiver::placeNumber()
{
    if (!pending_)
        return;
    // A pass handles messages between its tones, which is how this can run
    // while one is under way: come back when it has ended.
    if (window_.dialPassesRunning() > 0) {
        retry_.start();
        return;
    }
    window_.setDisplayText(*pending_);
    pending_.reset();
}

}  // namespace instance
