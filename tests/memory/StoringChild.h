// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A separate process that stores entries into a memory file, so a test can
// kill it at any moment or run several at once. On POSIX systems it is a fork
// of the test; on Windows the test program started again, running only the
// StoringChild.DISABLED_Run case, told what to do through its environment.
#include <memory>
#include <string>

class StoringChild {
public:
    // Stores <prefix>0 .. <prefix>(count-1); with count < 0 it goes on for
    // ever, from as many entries as the file already holds.
    StoringChild(const std::string& path, const std::string& prefix, int count);
    ~StoringChild();
    StoringChild(const StoringChild&) = delete;
    StoringChild& operator=(const StoringChild&) = delete;

    // Waits until the child has read the file and is about to store; false if it never got there.
    bool waitRunning();
    // Ends it at once, wherever it is (SIGKILL, TerminateProcess).
    bool kill();

    enum class End { Finished, Killed, Failed };
    // Waits for the end; `detail` says what the system told.
    End wait(std::string& detail);

private:
    struct Process;
    std::unique_ptr<Process> process_;
};

// What the child does: stores as told, calling `running` once it has read the
// file. Returns the process's exit code (0, or 3 when a store failed).
int RunStoring(const std::string& path, const std::string& prefix, int count, void (*running)(void*), void* context);
