// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/SerialLineKeyer.h"

#include <cstring>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include "platform/WideText.h"
#else
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace radio {

SerialLineKeyer::SerialLineKeyer(std::string port, SerialLine line, bool invert)
    : port_(std::move(port)), line_(line), invert_(invert)
{}

#ifdef _WIN32

SerialLineKeyer::~SerialLineKeyer()
{
    if (handle_ != -1)
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::string SerialLineKeyer::open()
{
    // COM10 and above are reached only through the device namespace.
    std::string name = port_;
    if (name.rfind("\\\\.\\", 0) != 0)
        name = "\\\\.\\" + name;
    const HANDLE h = CreateFileW(platform::WideFromUtf8(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "cannot open " + port_;
    handle_ = reinterpret_cast<long long>(h);
    // The driver applies the lines of the control block it last had; the
    // keying line goes to released at once and is never driven by handshaking.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (GetCommState(h, &dcb)) {
        const bool high = invert_;
        if (line_ == SerialLine::Rts)
            dcb.fRtsControl = high ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
        else
            dcb.fDtrControl = high ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        SetCommState(h, &dcb);
    }
    return set(false);
}

std::string SerialLineKeyer::set(bool keyed)
{
    if (handle_ == -1)
        return port_ + " is not open";
    const bool high = keyed != invert_;
    const DWORD function = line_ == SerialLine::Rts ? (high ? SETRTS : CLRRTS) : (high ? SETDTR : CLRDTR);
    if (!EscapeCommFunction(reinterpret_cast<HANDLE>(handle_), function))
        return "cannot set the line of " + port_;
    return {};
}

#else

SerialLineKeyer::~SerialLineKeyer()
{
    if (handle_ != -1)
        ::close(static_cast<int>(handle_));
}

std::string SerialLineKeyer::open()
{
    // Not our controlling terminal, and no wait for a carrier.
    const int fd = ::open(port_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "cannot open " + port_ + ": " + std::strerror(errno);
    handle_ = fd;
    const int bit = line_ == SerialLine::Rts ? TIOCM_RTS : TIOCM_DTR;
    // First of all: the keying line to released. A driver raises both lines
    // as the port opens; this takes the keying one down before anything else.
    // Inverted, released is the line high.
    if (::ioctl(fd, invert_ ? TIOCMBIS : TIOCMBIC, &bit) != 0) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        handle_ = -1;
        return port_ + " has no modem lines: " + why;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
        // Closing drops both lines (HUPCL): released, unless keyed is low;
        // then the line stays as we last set it.
        if (invert_)
            tio.c_cflag &= ~tcflag_t(HUPCL);
        else
            tio.c_cflag |= HUPCL;
        tio.c_cflag |= CLOCAL;
        tio.c_cflag &= ~tcflag_t(CRTSCTS);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    return {};
}

std::string SerialLineKeyer::set(bool keyed)
{
    if (handle_ == -1)
        return port_ + " is not open";
    const int bit = line_ == SerialLine::Rts ? TIOCM_RTS : TIOCM_DTR;
    const bool high = keyed != invert_;
    if (::ioctl(static_cast<int>(handle_), high ? TIOCMBIS : TIOCMBIC, &bit) != 0)
        return "cannot set the line of " + port_ + ": " + std::strerror(errno);
    return {};
}

#endif

}  // namespace radio
