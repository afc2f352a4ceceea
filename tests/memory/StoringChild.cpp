// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/memory/StoringChild.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "phonebook/PhoneBook.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Runs phone book stores in a second process that a test can kill partway, and reports how that
// process ended. The constructor starts the child, which goes through RunStoring(): it lists the
// names already in the book, calls `running` to tell the parent it is about to store, then stores
// entry after entry. The parent calls waitRunning(), then perhaps kill(), and learns the outcome
// from wait(). On Windows the child is this same test program started again, with its arguments in
// environment variables; elsewhere it is a fork. The destructor ends a child that is still there.
int RunStoring(const std::string& path, const std::string& prefix, int count, void (*running)(void*), void* context)
{
    const phonebook::PhoneBook book({path, {}});
    std::vector<std::string> names;
    book.ListNames(names);
    running(context);
    try {
        // A negative count stores until a store throws or the process is killed, numbering on from
        // the names already there: with 5 names the first is prefix + "5", number 185. A count of
        // 3 stores 0, 1 and 2.
        const int first = count < 0 ? static_cast<int>(names.size()) : 0;
        for (int i = first; count < 0 || i < count; ++i)
            book.StoreEntry(prefix + std::to_string(i), std::to_string(i * 37 % 100000000));
    } catch (...) {
        return 3;
    }
    return 0;
}

#ifdef _WIN32

namespace {
constexpr const char* kPathVar = "KALVORO_STORING_PATH";
constexpr const char* kPrefixVar = "KALVORO_STORING_PREFIX";
constexpr const char* kCountVar = "KALVORO_STORING_COUNT";
constexpr const char* kEventVar = "KALVORO_STORING_EVENT";
// Exit code that marks a killed child; it has to differ from RunStoring()'s 0 and 3 for wait() to
// tell them apart.
constexpr DWORD kKilledCode = 99;
}  // namespace

struct StoringChild::Process {
    PROCESS_INFORMATION info{};
    HANDLE running = nullptr;
};

StoringChild::StoringChild(const std::string& path, const std::string& prefix, int count)
    : process_(std::make_unique<Process>())
{
    // An inherited handle has the same value in the child, so the event can be passed as a decimal
    // number.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Manual reset: once set, the event stays set, however often it is waited for.
    process_->running = ::CreateEventW(&inherit, TRUE, FALSE, nullptr);
    ::SetEnvironmentVariableA(kPathVar, path.c_str());
    ::SetEnvironmentVariableA(kPrefixVar, prefix.c_str());
    ::SetEnvironmentVariableA(kCountVar, std::to_string(count).c_str());
    ::SetEnvironmentVariableA(kEventVar, std::to_string(reinterpret_cast<std::uintptr_t>(process_->running)).c_str());
    wchar_t self[MAX_PATH * 4];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    // CreateProcessW may write into the command line, so it needs a buffer of its own.
    std::wstring command =
        L"\"" + std::wstring(self) + L"\" --gtest_filter=StoringChild.DISABLED_Run --gtest_also_run_disabled_tests";
    // The child's own test report would only clutter the parent's.
    const HANDLE nul =
        ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = nul;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    if (!::CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process_->info))
        process_->info.hProcess = nullptr;
    if (nul != INVALID_HANDLE_VALUE)
        ::CloseHandle(nul);
    // The child received its copy of the environment when it was created, so clearing these does
    // not reach it.
    for (const char* var : {kPathVar, kPrefixVar, kCountVar, kEventVar})
        ::SetEnvironmentVariableA(var, nullptr);
}

StoringChild::~StoringChild()
{
    if (process_->info.hProcess) {
        ::TerminateProcess(process_->info.hProcess, kKilledCode);
        ::WaitForSingleObject(process_->info.hProcess, INFINITE);
        ::CloseHandle(process_->info.hProcess);
        ::CloseHandle(process_->info.hThread);
    }
    if (process_->running)
        ::CloseHandle(process_->running);
}

bool StoringChild::waitRunning()
{
    if (!process_->info.hProcess)
        return false;
    // The event comes first because the lowest signalled index is returned: a child that reported
    // and has already exited still counts as having run.
    const HANDLE either[] = {process_->running, process_->info.hProcess};
    return ::WaitForMultipleObjects(2, either, FALSE, 60000) == WAIT_OBJECT_0;
}

bool StoringChild::kill()
{
    return process_->info.hProcess && ::TerminateProcess(process_->info.hProcess, kKilledCode);
}

StoringChild::End StoringChild::wait(std::string& detail)
{
    DWORD code = 0;
    if (!process_->info.hProcess || ::WaitForSingleObject(process_->info.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(process_->info.hProcess, &code)) {
        detail = "no process to wait for";
        return End::Failed;
    }
    detail = "exit code " + std::to_string(code);
    if (code == kKilledCode)
        return End::Killed;
    return code == 0 ? End::Finished : End::Failed;
}

// The child's side: only run when a StoringChild started this program.
TEST(StoringChild, DISABLED_Run)
{
    const char* path = std::getenv(kPathVar);
    const char* prefix = std::getenv(kPrefixVar);
    const char* count = std::getenv(kCountVar);
    const char* event = std::getenv(kEventVar);
    if (!path || !prefix || !count || !event)
        GTEST_SKIP() << "started by hand, not by a StoringChild";
    HANDLE running = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(event, nullptr, 10)));
    const int code = RunStoring(
        path, prefix, std::atoi(count), [](void* h) { ::SetEvent(static_cast<HANDLE>(h)); }, running);
    // Exits here so that RunStoring()'s code, not the test framework's result, reaches wait().
    std::exit(code);
}

#else

struct StoringChild::Process {
    pid_t pid = -1;
    int running = -1;
};

StoringChild::StoringChild(const std::string& path, const std::string& prefix, int count)
    : process_(std::make_unique<Process>())
{
    int running[2];
    if (::pipe(running) != 0)
        return;
    process_->pid = ::fork();
    if (process_->pid == 0) {
        ::close(running[0]);
        // _exit skips the exit handlers and buffered output copied from the parent.
        _exit(RunStoring(
            path, prefix, count,
            [](void* fd) {
                const char byte = 1;
                if (::write(*static_cast<int*>(fd), &byte, 1) != 1)
                    _exit(4);
            },
            &running[1]));
    }
    ::close(running[1]);
    process_->running = running[0];
}

StoringChild::~StoringChild()
{
    if (process_->pid > 0) {
        ::kill(process_->pid, SIGKILL);
        ::waitpid(process_->pid, nullptr, 0);
    }
    if (process_->running >= 0)
        ::close(process_->running);
}

bool StoringChild::waitRunning()
{
    // The parent closed its write end, so a child that dies before reporting gives end of file,
    // hence false, not an endless wait.
    char byte = 0;
    return process_->pid > 0 && ::read(process_->running, &byte, 1) == 1;
}

bool StoringChild::kill()
{
    return process_->pid > 0 && ::kill(process_->pid, SIGKILL) == 0;
}

StoringChild::End StoringChild::wait(std::string& detail)
{
    int status = 0;
    if (process_->pid <= 0 || ::waitpid(process_->pid, &status, 0) != process_->pid) {
        detail = "no process to wait for";
        return End::Failed;
    }
    // Once reaped, the pid may be given to another process; -1 keeps kill() and the destructor
    // from signalling it.
    process_->pid = -1;
    detail = "status " + std::to_string(status);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return End::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? End::Finished : End::Failed;
}

#endif
