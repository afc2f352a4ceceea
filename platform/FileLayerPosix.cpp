// SPDX-License-Identifier: GPL-3.0-or-later
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <utility>

#include "platform/FileLayer.h"
#include "platform/LockWait.h"

namespace platform {

namespace {

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view data, off_t offset)
{
    while (!data.empty()) {
        const ssize_t n = ::pwrite(fd, data.data(), data.size(), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

// As the system's own limit on links in one path.
constexpr int kMaxLinks = 40;

// Whether a link may be followed at all: ours, or root's (root's links, such
// as a /home that lives elsewhere, are trusted by every user). Another user's
// link is where that user wants us to write.
bool trustedLinkOwner(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

// Whether what a followed link leads to may be used: ours, or its owner's.
bool acceptableTarget(uid_t targetOwner, uid_t linkOwner)
{
    return targetOwner == ::geteuid() || targetOwner == linkOwner;
}

enum class Walk { Ok, Missing, LinkRefused, Failed };

bool readLink(int folder, const std::string& name, std::string& target)
{
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
        return false;
    target.assign(buffer.data(), static_cast<std::size_t>(n));
    return true;
}

Walk openFolder(int base, std::string_view path, bool create, Fd& out, int& linksLeft);

// The folder a link names, under the rules above.
Walk followFolderLink(int folder, const std::string& name, const struct stat& link, bool create, Fd& out,
                      int& linksLeft)
{
    if (--linksLeft < 0)
        return Walk::Failed;
    if (!trustedLinkOwner(link.st_uid))
        return Walk::LinkRefused;
    std::string target;
    if (!readLink(folder, name, target))
        return Walk::Failed;
    const Walk walk = openFolder(folder, target, create, out, linksLeft);
    if (walk != Walk::Ok)
        return walk;
    struct stat st {};
    if (::fstat(out.get(), &st) != 0)
        return Walk::Failed;
    if (!acceptableTarget(st.st_uid, link.st_uid)) {
        out.reset();
        return Walk::LinkRefused;
    }
    return Walk::Ok;
}

// Opens the folder `path` names (relative to the folder `base` unless it is
// absolute) one part at a time, each opened without following a link, so a
// link swapped in behind our back is never followed either; a link found on
// the way is followed only under the rules above. `create` makes missing
// parts, private to the user.
Walk openFolder(int base, std::string_view path, bool create, Fd& out, int& linksLeft)
{
    constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    Fd current(::openat(base, !path.empty() && path.front() == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid())
        return Walk::Failed;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string part(path.substr(at, end - at));
        at = end + 1;
        if (part.empty() || part == ".")
            continue;
        Fd next(::openat(current.get(), part.c_str(), kFolderFlags));
        if (!next.valid() && errno == ENOENT && create) {
            if (::mkdirat(current.get(), part.c_str(), 0700) != 0 && errno != EEXIST)
                return Walk::Failed;
            next = Fd(::openat(current.get(), part.c_str(), kFolderFlags));
        }
        if (!next.valid()) {
            const int error = errno;
            if (error == ENOENT)
                return Walk::Missing;
            struct stat link {};
            if ((error != ELOOP && error != ENOTDIR) ||
                ::fstatat(current.get(), part.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode))
                return Walk::Failed;
            const Walk walk = followFolderLink(current.get(), part, link, create, next, linksLeft);
            if (walk != Walk::Ok)
                return walk;
        }
        current = std::move(next);
    }
    out = std::move(current);
    return Walk::Ok;
}

// The folder that holds the file `path` names, and the file's name in it; a
// link in the file's place is followed under the same rules. A missing file is
// no failure: its place is where it will be made.
Walk locateFile(int base, std::string_view path, Fd& folder, std::string& name, int& linksLeft)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view folderPath =
        slash == std::string_view::npos ? std::string_view(".") : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string fileName(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (fileName.empty() || fileName == "." || fileName == "..")
        return Walk::Failed;
    Fd dir;
    const Walk walk = openFolder(base, folderPath, false, dir, linksLeft);
    if (walk != Walk::Ok)
        return walk;
    struct stat link {};
    if (::fstatat(dir.get(), fileName.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode)) {
        folder = std::move(dir);
        name = fileName;
        return Walk::Ok;
    }
    if (--linksLeft < 0)
        return Walk::Failed;
    if (!trustedLinkOwner(link.st_uid))
        return Walk::LinkRefused;
    std::string target;
    if (!readLink(dir.get(), fileName, target))
        return Walk::Failed;
    Fd targetFolder;
    std::string targetName;
    const Walk followed = locateFile(dir.get(), target, targetFolder, targetName, linksLeft);
    if (followed != Walk::Ok)
        return followed;
    // Only an ordinary file is ever opened as the file; anything else is
    // refused for what it is by the reader, whoever owns it.
    struct stat st {};
    if (::fstatat(targetFolder.get(), targetName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        !acceptableTarget(st.st_uid, link.st_uid))
        return Walk::LinkRefused;
    folder = std::move(targetFolder);
    name = std::move(targetName);
    return Walk::Ok;
}

ReadResult readResultOf(Walk walk)
{
    switch (walk) {
    case Walk::Ok: return ReadResult::Ok;
    case Walk::Missing: return ReadResult::Missing;
    case Walk::LinkRefused: return ReadResult::LinkRefused;
    case Walk::Failed: break;
    }
    return ReadResult::Failed;
}

// Reads the file `name` of `folder`: only an ordinary file, and only up to
// kMaxFileBytes. Its kind is looked at before it is opened (a FIFO would hold
// the open until someone wrote to it), and again on what was opened.
ReadResult readIn(int folder, const std::string& name, std::string& bytes, struct stat* seen)
{
    bytes.clear();
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    if (S_ISLNK(st.st_mode))
        return ReadResult::LinkRefused;  // made a link since it was found
    // Opening a device can do things of its own (a tape rewinds).
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return ReadResult::NotRegular;
    Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT)
            return ReadResult::Missing;
        return errno == ELOOP ? ReadResult::LinkRefused : ReadResult::Failed;
    }
    if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode))
        return ReadResult::Failed;
    if (!S_ISREG(st.st_mode))
        return ReadResult::NotRegular;
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes)
        return ReadResult::TooLarge;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            bytes.clear();
            return ReadResult::Failed;
        }
        // It grew while we read.
        if (bytes.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {
            bytes.clear();
            return ReadResult::TooLarge;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    if (seen)
        *seen = st;
    return ReadResult::Ok;
}

// The user's own runtime folder: $XDG_RUNTIME_DIR when it is ours and nobody
// else may enter it, else one of ours in the temporary folder. Empty when
// there is none to be had (someone else took the name).
std::string privateRuntimeFolder()
{
    const auto isPrivate = [](const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
               (st.st_mode & 077) == 0;
    };
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/' && isPrivate(runtime))
        return runtime;
    const char* temp = std::getenv("TMPDIR");
    const std::string folder =
        std::string(temp && temp[0] == '/' ? temp : "/tmp") + "/kalvoro-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivate(folder) ? folder : std::string();
}

// The lock of updates of the file `name` in `folder`: a file in the user's
// runtime folder named after the folder's identity and the name, so another
// user, who cannot open it, cannot hold our updates up.
Fd openLockFile(int folder, const std::string& name)
{
    struct stat st {};
    const std::string runtime = privateRuntimeFolder();
    if (runtime.empty() || ::fstat(folder, &st) != 0)
        return Fd();
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char c : name)
        hash = (hash ^ c) * 1099511628211ull;
    char lockName[96];
    std::snprintf(lockName, sizeof lockName, "phonebook-%llx-%llx-%llx.lock",
                  static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                  static_cast<unsigned long long>(hash));
    return Fd(::open((runtime + "/" + lockName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
}

// Temporary files left by an update that was killed before its rename. Called
// with the lock held, so no other update is writing one right now.
void removeStaleTemporaries(int dirFd, const std::string& prefix)
{
    const int dup = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (dup < 0)
        return;
    DIR* dir = ::fdopendir(dup);
    if (!dir) {
        ::close(dup);
        return;
    }
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix)
            ::unlinkat(dirFd, e->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

ReadResult ReadFileBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    Fd folder;
    std::string name;
    int linksLeft = kMaxLinks;
    if (const Walk walk = locateFile(AT_FDCWD, path, folder, name, linksLeft); walk != Walk::Ok)
        return readResultOf(walk);
    return readIn(folder.get(), name, bytes, nullptr);
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool FolderIsWritable(const std::string& folder)
{
    // access() asks with the real user's rights, which is what a store meets.
    return ::access(folder.c_str(), W_OK) == 0;
}

bool MakePrivateFolder(const std::string& folder)
{
    Fd made;
    int linksLeft = kMaxLinks;
    return openFolder(AT_FDCWD, folder, true, made, linksLeft) == Walk::Ok && ::access(folder.c_str(), W_OK) == 0;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

struct FileUpdate::State {
    std::string name;  // the file's name in its folder
    Fd dirFd;
    Fd lock;
    LockResult result = LockResult::Failed;
    struct stat old {};

    std::string tempPrefix() const { return "." + name + ".tmp-"; }
};

FileUpdate::FileUpdate(const std::string& path, const std::function<void()>& whileWaiting)
    : state_(std::make_unique<State>())
{
    int linksLeft = kMaxLinks;
    switch (locateFile(AT_FDCWD, path, state_->dirFd, state_->name, linksLeft)) {
    case Walk::Ok: break;
    case Walk::LinkRefused: state_->result = LockResult::LinkRefused; return;
    case Walk::Missing:
    case Walk::Failed: return;
    }
    Fd lock = openLockFile(state_->dirFd.get(), state_->name);
    if (!lock.valid())
        return;
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return;
        const auto take = [](Fd& fd) {
            while (::flock(fd.get(), LOCK_EX) != 0)
                if (errno != EINTR)
                    return false;
            return true;
        };
        switch (TakeLockWithin(lock, take, kLockWait, whileWaiting)) {
        case LockWait::Taken: break;
        case LockWait::TimedOut: state_->result = LockResult::Busy; return;
        case LockWait::Failed: return;
        }
    }
    state_->lock = std::move(lock);
    state_->result = LockResult::Locked;
    removeStaleTemporaries(state_->dirFd.get(), state_->tempPrefix());
}

FileUpdate::~FileUpdate() = default;

LockResult FileUpdate::result() const
{
    return state_->result;
}

ReadResult FileUpdate::read(std::string& bytes)
{
    const ReadResult result = readIn(state_->dirFd.get(), state_->name, bytes, &state_->old);
    if (result != ReadResult::Ok)
        return result;
    // Asked with the real user's rights, as the old file's owner meant them.
    if (::faccessat(state_->dirFd.get(), state_->name.c_str(), W_OK, 0) != 0)
        return ReadResult::Failed;
    return result;
}

FileUpdate::Publish FileUpdate::replace(bool hadFile, std::string_view after)
{
    const int dir = state_->dirFd.get();
    static std::atomic<unsigned> counter{0};
    std::mt19937 random(static_cast<unsigned>(::getpid()) * 7919u + counter++ +
                        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::string temp;
    Fd tempFd;
    for (int attempt = 0; !tempFd.valid(); ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        temp = state_->tempPrefix() + suffix;
        tempFd = Fd(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (tempFd.valid())
            break;
        const int error = errno;
        if (error == EEXIST && attempt < 100)
            continue;
        if (hadFile && (error == EACCES || error == EPERM || error == EROFS))
            return Publish::FolderRefused;
        return Publish::Failed;
    }
    const auto dropTemp = [&]() {
        tempFd.reset();
        ::unlinkat(dir, temp.c_str(), 0);
        return Publish::Failed;
    };
    mode_t mode = 0666;
    if (hadFile) {
        mode = state_->old.st_mode & 07777;
        // Keeps the owner when root stores into a user's file; harmless if refused.
        if (::fchown(tempFd.get(), state_->old.st_uid, state_->old.st_gid) != 0) {}
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    // Names relative to the folder found at the start: whatever is done to the
    // path meanwhile, the file goes where it was found.
    if (!writeAll(tempFd.get(), after, 0) || ::fchmod(tempFd.get(), mode) != 0 || ::fsync(tempFd.get()) != 0 ||
        ::close(tempFd.release()) != 0 || ::renameat(dir, temp.c_str(), dir, state_->name.c_str()) != 0)
        return dropTemp();
    // The rename is done; a folder that cannot be synced (some file systems
    // refuse) does not undo it, so this is not reported as a failure.
    ::fsync(dir);
    return Publish::Done;
}

bool FileUpdate::writeInPlace(std::size_t beforeSize, std::string_view after)
{
    Fd fd(::openat(state_->dirFd.get(), state_->name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
#if defined(__linux__)
    if (after.size() > beforeSize) {
        const int err = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(after.size()));
        if (err != 0 && err != EOPNOTSUPP && err != EINVAL)
            return false;
    }
#endif
    if (!writeAll(fd.get(), after, 0))
        return false;
    if (after.size() < beforeSize && ::ftruncate(fd.get(), static_cast<off_t>(after.size())) != 0)
        return false;
    return ::fsync(fd.get()) == 0;
}

}  // namespace platform
