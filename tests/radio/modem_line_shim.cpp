// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into the program by the serial keying test: a pseudo-terminal has
// no modem lines, so for the port named by KALVORO_SHIM_PORT this plays them,
// as a serial driver would (both lines raised by the open itself), and writes
// every open of the port and every change of its lines, timed, to
// KALVORO_SHIM_LOG.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

// Stands in front of the C library's open, open64, ioctl and close by defining the same names, and
// passes calls on through dlsym(RTLD_NEXT). An open of the watched port stores its descriptor and
// raises both lines; ioctl then answers modem-line requests on that descriptor from the stored
// state alone, until close forgets it. Each open, line change and close adds one record through
// note(), whose fields the test splits at white space.
int portFd = -1;
int lines = 0;

// Logs the state as it stands, so callers update lines before calling. For "open" and "close" arg
// is the descriptor, not line bits. The log is opened anew for each record and appended to, so no
// descriptor for it stays open in the program.
void note(const char* what, int arg)
{
    const char* path = getenv("KALVORO_SHIM_LOG");
    if (path == nullptr)
        return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[160];
    // The nanoseconds are padded to nine digits: 5 ms past a second must read .005000000, not
    // .5000000.
    const int n = snprintf(line, sizeof line, "%lld.%09ld %s %d rts=%d dtr=%d\n", static_cast<long long>(now.tv_sec),
                           now.tv_nsec, what, arg, (lines & TIOCM_RTS) ? 1 : 0, (lines & TIOCM_DTR) ? 1 : 0);
    int (*realOpen)(const char*, int, ...) = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
    const int fd = realOpen(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (write(fd, line, static_cast<size_t>(n)) < 0) {}
        close(fd);
    }
}

bool watched(const char* path)
{
    const char* port = getenv("KALVORO_SHIM_PORT");
    return port != nullptr && path != nullptr && strcmp(path, port) == 0;
}

void opened(const char* path, int fd)
{
    if (fd >= 0 && watched(path)) {
        portFd = fd;
        // What a serial driver does as the port opens.
        lines = TIOCM_RTS | TIOCM_DTR;
        note("open", fd);
    }
}

}  // namespace

extern "C" int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    int (*real)(const char*, int, ...) = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
    const int fd = real(path, flags, mode);
    opened(path, fd);
    return fd;
}

extern "C" int open64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    int (*real)(const char*, int, ...) = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open64"));
    const int fd = real(path, flags, mode);
    opened(path, fd);
    return fd;
}

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    if (fd == portFd && portFd >= 0) {
        const int bits = arg ? *static_cast<const int*>(arg) : 0;
        switch (request) {
        case TIOCMBIS:
            lines |= bits;
            note("TIOCMBIS", bits);
            return 0;
        case TIOCMBIC:
            // Straight after the open both lines are up, so clearing TIOCM_RTS alone is logged
            // with rts=0 dtr=1.
            lines &= ~bits;
            note("TIOCMBIC", bits);
            return 0;
        case TIOCMSET:
            lines = bits;
            note("TIOCMSET", bits);
            return 0;
        case TIOCMGET: *static_cast<int*>(arg) = lines; return 0;
        default: break;
        }
    }
    int (*real)(int, unsigned long, ...) =
        reinterpret_cast<int (*)(int, unsigned long, ...)>(dlsym(RTLD_NEXT, "ioctl"));
    return real(fd, request, arg);
}

extern "C" int close(int fd)
{
    int (*real)(int) = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
    if (fd == portFd && portFd >= 0) {
        // Descriptor numbers are reused: if the port were not forgotten here, a later file given
        // this number would have its modem-line requests answered as the port's.
        portFd = -1;
        note("close", fd);
    }
    return real(fd);
}
