// SPDX-License-Identifier: GPL-3.0-or-later
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/FileLayer.h"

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

std::string baseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string linkTarget(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string target = resolved;
    std::free(resolved);
    return target;
}

// Temporary files left by an update that was killed before its rename. Called
// with the folder lock held, so no other update is writing one right now.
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
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n == 0)
            return ReadResult::Ok;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ReadResult::Failed;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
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
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK) == 0;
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
    std::string file;
    std::string folder;
    Fd dirFd;
    struct stat old {};

    std::string tempPrefix() const { return "." + baseNameOf(file) + ".tmp-"; }
};

// The lock is on the folder, not the file: the file is replaced by a rename,
// so a lock on it would be left behind on the old copy. It also covers the
// first update, when there is no file yet, and a folder that takes no new file.
FileUpdate::FileUpdate(const std::string& path) : state_(std::make_unique<State>())
{
    state_->file = linkTarget(path);
    state_->folder = FolderOf(state_->file);
    Fd dirFd(::open(state_->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.valid())
        return;
    while (::flock(dirFd.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return;
    }
    state_->dirFd = std::move(dirFd);
    removeStaleTemporaries(state_->dirFd.get(), state_->tempPrefix());
}

FileUpdate::~FileUpdate() = default;

bool FileUpdate::locked() const
{
    return state_->dirFd.valid();
}

ReadResult FileUpdate::read(std::string& bytes)
{
    const ReadResult result = ReadFileBytes(state_->file, bytes);
    if (result != ReadResult::Ok)
        return result;
    if (::stat(state_->file.c_str(), &state_->old) != 0 || ::access(state_->file.c_str(), W_OK) != 0)
        return ReadResult::Failed;
    return result;
}

FileUpdate::Publish FileUpdate::replace(bool hadFile, std::string_view after)
{
    const std::string& folder = state_->folder;
    std::string temp = (folder == "/" ? std::string("/") : folder + "/") + state_->tempPrefix() + "XXXXXX";
    Fd tempFd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!tempFd.valid()) {
        const int error = errno;
        if (hadFile && (error == EACCES || error == EPERM || error == EROFS))
            return Publish::FolderRefused;
        return Publish::Failed;
    }
    const auto dropTemp = [&]() {
        tempFd.reset();
        ::unlink(temp.c_str());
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
    if (!writeAll(tempFd.get(), after, 0) || ::fchmod(tempFd.get(), mode) != 0 || ::fsync(tempFd.get()) != 0 ||
        ::close(tempFd.release()) != 0 || ::rename(temp.c_str(), state_->file.c_str()) != 0)
        return dropTemp();
    // The rename is done; a folder that cannot be synced (some file systems
    // refuse) does not undo it, so this is not reported as a failure.
    ::fsync(state_->dirFd.get());
    return Publish::Done;
}

bool FileUpdate::writeInPlace(std::size_t beforeSize, std::string_view after)
{
    Fd fd(::open(state_->file.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd.valid())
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
