// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/KeyedNote.h"

#include <map>
#include <memory>

#include "radio/Keyer.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace radio {

namespace {

// Keeps a locked file in the runtime folder while a radio is keyed and, at a start, releases what
// abandoned files name. keying() creates, locks and writes the file, and released() deletes it.
// ReleaseLeftKeyed() goes through the files with this prefix, passes over those whose lock is
// held, and releases the others through a Keyer built from the settings they contain. The lock,
// not the process id in the name, tells a live note from an abandoned one. On Windows these
// functions do nothing.
constexpr const char* kPrefix = "kalvoro-keyed-";

std::string noteText(const PttSettings& s)
{
    std::string text;
    for (const auto& [key, value] : WritePttSettings(s))
        text += key + "=" + value + "\n";
    return text;
}

// Splits at the first "=" of each line, so a value may contain more of them: "Keying=rts:/dev/a=b"
// gives the value "rts:/dev/a=b". Lines without "=" are skipped.
PttSettings readNote(const std::string& text)
{
    std::map<std::string, std::string> keys;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        if (const std::size_t eq = line.find('='); eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
        at = end + 1;
    }
    return ReadPttSettings(keys);
}

#ifndef _WIN32
// $XDG_RUNTIME_DIR when it is ours and no one else may enter it; else none:
// a note elsewhere could be planted by another user.
std::string runtimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/')
        return {};
    struct stat st {};
    // lstat does not follow a link, so a link in place of the folder fails the S_ISDIR test. The
    // mask 077 refuses a folder that gives the group or others any permission.
    if (::lstat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return {};
    return runtime;
}
#endif

}  // namespace

#ifdef _WIN32

// No crash note on Windows yet: a COM port's lines drop when the crashed
// program's handle is closed, and rigctld is released by the next pass.
KeyedNote::KeyedNote() = default;
KeyedNote::~KeyedNote() = default;
void KeyedNote::keying(const PttSettings&)
{}
void KeyedNote::released()
{}
std::string ReleaseLeftKeyed()
{
    return {};
}

#else

KeyedNote::KeyedNote()
{
    // Without a suitable folder path_ stays empty, and keying() then returns without writing.
    const std::string folder = runtimeFolder();
    if (!folder.empty())
        path_ = folder + "/" + kPrefix + std::to_string(::getpid());
}

// Closes the file but does not delete it: if released() was not called, the note stays behind
// unlocked, for the next start to act on.
KeyedNote::~KeyedNote()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void KeyedNote::keying(const PttSettings& settings)
{
    if (path_.empty())
        return;
    if (fd_ < 0) {
        // O_CLOEXEC keeps the descriptor out of programs started from here; one that inherited it
        // would hold the lock on after this program ended.
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        // Held while this program lives: the kernel lets go when it ends, however.
        ::flock(fd_, LOCK_EX | LOCK_NB);
    }
    const std::string text = noteText(settings);
    // Emptied first, so that a shorter text leaves no end of a longer one behind it. pwrite at
    // offset 0 makes repeated calls overwrite, not append.
    if (::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, text.data(), text.size(), 0) == ssize_t(text.size()))
        ::fdatasync(fd_);
}

void KeyedNote::released()
{
    // The name is removed while the lock is still held. Closed first, the note could be taken for
    // an abandoned one by a program starting just then.
    if (fd_ < 0)
        return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

std::string ReleaseLeftKeyed()
{
    const std::string folder = runtimeFolder();
    if (folder.empty())
        return {};
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return {};
    // The names are gathered before any note is handled, so the folder is not changed while it is
    // being read.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(kPrefix, 0) == 0)
            names.push_back(name);
    }
    ::closedir(dir);
    std::string released;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        // O_NONBLOCK keeps the open from waiting for a writer if the name belongs to a FIFO; the
        // S_ISREG test below then refuses it.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        // A program that is keying holds its note: not left behind.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_size > 4096 ||
            ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        std::string text(static_cast<std::size_t>(st.st_size), '\0');
        const ssize_t n = ::read(fd, text.data(), text.size());
        text.resize(n > 0 ? std::size_t(n) : 0);
        const PttSettings settings = readNote(text);
        std::string why;
        if (std::unique_ptr<Keyer> keyer = MakeKeyer(settings, why)) {
            // The note is deleted only after both steps succeed; if either fails it stays, so that
            // a later start tries again. A note for which MakeKeyer gives no keyer is deleted,
            // since nothing could be released through it.
            if (keyer->open().empty() && keyer->set(false).empty()) {
                released += (released.empty() ? "" : ", ") + KeyingText(settings);
                ::unlink(path.c_str());
            }
        } else {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    return released;
}

#endif

}  // namespace radio
