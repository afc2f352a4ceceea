// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

namespace soundtest {

namespace {

// The result points into the buffers of `strings`, so that vector must outlive it and stay
// unchanged meanwhile.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (auto& s : strings)
        out.push_back(s.data());
    // execve finds the end of each list by this null pointer; an empty list yields just the null.
    out.push_back(nullptr);
    return out;
}

}  // namespace

ChildProcess::ChildProcess(const ChildOptions& options)
{
    // Everything the child needs is prepared before fork: the parent has threads.
    std::vector<std::string> argv = options.argv;
    std::vector<std::string> env = options.env;
    std::vector<char*> argvp = pointers(argv);
    std::vector<char*> envp = pointers(env);
    // Close-on-exec drops these originals at execve; the copies dup2 makes on 0, 1 and 2 don't
    // carry the flag and stay open.
    const int in = ::open(options.stdinPath.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(options.outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        if (in >= 0)
            ::dup2(in, 0);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        // Must follow the block above: it replaces descriptor 1 only, so stderr still goes to
        // outputPath.
        if (options.stdoutPipe >= 0)
            ::dup2(options.stdoutPipe, 1);
        ::execve(argvp[0], argvp.data(), envp.data());
        ::_exit(127);
    }
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    // If fork failed, pid is -1 and pid_ keeps its default, so running() says false and stop()
    // returns -1.
    if (pid > 0) {
        ::setpgid(pid, pid);  // also from here, so the group exists before we signal it
        pid_ = pid;
    }
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0)
        stop(SIGKILL, std::chrono::milliseconds(0));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), reaped_(other.reaped_), status_(other.status_)
{
    // Leaves one owner, so the moved-from object's destructor doesn't kill the group.
    other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        if (pid_ > 0)
            stop(SIGKILL, std::chrono::milliseconds(0));
        pid_ = other.pid_;
        reaped_ = other.reaped_;
        status_ = other.status_;
        other.pid_ = -1;
    }
    return *this;
}

bool ChildProcess::running() const
{
    if (pid_ <= 0 || reaped_)
        return false;
    // waitpid gives 0 while the child lives and hands out its status only once, so status_ and
    // reaped_ keep it for later calls and for stop().
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
        return false;
    }
    return true;
}

void ChildProcess::signal(int sig) const
{
    if (pid_ > 0)
        ::kill(-pid_, sig);
}

int ChildProcess::stop(int sig, std::chrono::milliseconds grace)
{
    if (pid_ <= 0)
        return -1;
    ::kill(-pid_, SIGCONT);  // a stopped group would never see the signal
    ::kill(-pid_, sig);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    // With a grace of 0, running() is asked once and SIGKILL follows without a sleep.
    while (running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Whatever is left of the group (helpers the program started) goes too.
    ::kill(-pid_, SIGKILL);
    if (!reaped_) {
        ::waitpid(pid_, &status_, 0);
        reaped_ = true;
    }
    pid_ = -1;
    // This is the raw wait status: on Linux, exit code 3 comes back as 768 (3 << 8), so callers
    // need WIFEXITED and WEXITSTATUS.
    return status_;
}

int ChildProcess::run(const ChildOptions& options, std::chrono::milliseconds timeout, std::string* output)
{
    char name[] = "/tmp/kalvoro-child-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        return -1;
    ::close(fd);
    ChildOptions withOutput = options;
    // Overrides the caller's outputPath; if stdoutPipe is set, only stderr lands in this file.
    withOutput.outputPath = name;
    ChildProcess child(withOutput);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (child.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Asked before stop(), which clears pid_ and would make running() false even after a timeout.
    const bool finished = !child.running();
    const int status = child.stop(SIGKILL, std::chrono::milliseconds(0));
    if (output != nullptr) {
        std::ifstream in(name);
        output->assign(std::istreambuf_iterator<char>(in), {});
    }
    ::unlink(name);
    // A child ended by a signal has no exit code, so it gives -1 like a timeout.
    if (!finished || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace soundtest
