// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <atomic>
#include <utility>

#include "platform/FileLayer.h"
#include "platform/LockWait.h"
#include "platform/WideText.h"

namespace platform {

namespace {

// A handle closed when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            reset();
            h_ = std::exchange(other.h_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    ~Handle() { reset(); }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    bool close()
    {
        const bool ok = ::CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0;
        return ok;
    }
    void reset()
    {
        if (valid())
            ::CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE));
    }

private:
    HANDLE h_;
};

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::size_t lastSeparator(const std::string& path)
{
    return path.find_last_of("\\/");
}

std::string baseNameOf(const std::string& path)
{
    const std::size_t cut = lastSeparator(path);
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string joined(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && isSeparator(folder.back()))
        return folder + name;
    return folder + kPathSeparator + name;
}

bool writeAll(HANDLE h, std::string_view data)
{
    while (!data.empty()) {
        const DWORD chunk = data.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(data.size());
        DWORD written = 0;
        if (!::WriteFile(h, data.data(), chunk, &written, nullptr) || written == 0)
            return false;
        data.remove_prefix(written);
    }
    return true;
}

bool seek(HANDLE h, std::size_t offset)
{
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) != 0;
}

// A scanner or indexer may hold the old file open for a moment without
// letting it be replaced; a few short retries ride that out.
bool moveOver(const std::wstring& from, const std::wstring& to)
{
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = ::GetLastError();
        if (attempt >= 20 || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION))
            return false;
        ::Sleep(10);
    }
}

// Temporary files left by an update that was killed before its rename. Called
// with the lock held, so no other update is writing one right now.
void removeStaleTemporaries(const std::string& folder, const std::string& prefix)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(WideFromUtf8(joined(folder, prefix + "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = Utf8FromWide(found.cFileName);
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            ::DeleteFileW(WideFromUtf8(joined(folder, name)).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

}  // namespace

ReadResult ReadFileBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const std::wstring wide = WideFromUtf8(path);
    if (wide.empty())
        return ReadResult::Failed;
    // Others may read, write or replace the file meanwhile: a replace of ours
    // must not fail because someone is reading the old copy.
    Handle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = ::GetLastError();
        return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? ReadResult::Missing
                                                                                : ReadResult::Failed;
    }
    // Only a file on a disk is read: a pipe or a device could hold the read
    // for ever or never end.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        return ReadResult::NotRegular;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size))
        return ReadResult::Failed;
    if (static_cast<unsigned long long>(size.QuadPart) > kMaxFileBytes)
        return ReadResult::TooLarge;
    char buf[65536];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), buf, sizeof buf, &n, nullptr)) {
            bytes.clear();
            return ReadResult::Failed;
        }
        if (n == 0)
            return ReadResult::Ok;
        // It grew while we read.
        if (bytes.size() + n > kMaxFileBytes) {
            bytes.clear();
            return ReadResult::TooLarge;
        }
        bytes.append(buf, n);
    }
}

bool FileExists(const std::string& path)
{
    const std::wstring wide = WideFromUtf8(path);
    return !wide.empty() && ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FolderIsWritable(const std::string& folder)
{
    // Folder permissions live in access lists that are costly to evaluate by
    // hand; making (and at once dropping) a file is the plain answer.
    const std::string probe = joined(folder, ".kalvoro-probe-" + std::to_string(::GetCurrentProcessId()));
    const HANDLE h = ::CreateFileW(WideFromUtf8(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(h);
    return true;
}

bool MakePrivateFolder(const std::string& folder)
{
    // A user's %APPDATA% is private to them already; the new folders inherit that.
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && !isSeparator(folder[at]))
            continue;
        const std::string part = folder.substr(0, at);
        if (part.size() == 2 && part[1] == ':')
            continue;  // a drive, not a folder to make
        if (isSeparator(part.back()))
            continue;  // the start of a \\server\share path or a doubled separator
        if (!::CreateDirectoryW(WideFromUtf8(part).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           FolderIsWritable(folder);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t cut = lastSeparator(path);
    if (cut == std::string::npos)
        return (path.size() >= 2 && path[1] == ':') ? path.substr(0, 2) : ".";
    if (cut == 0)
        return path.substr(0, 1);
    if (cut == 2 && path[1] == ':')
        return path.substr(0, 3);
    return path.substr(0, cut);
}

struct FileUpdate::State {
    std::string file;
    std::string folder;
    std::wstring wideFile;
    Handle lock;
    LockResult result = LockResult::Failed;

    std::string tempPrefix() const { return "." + baseNameOf(file) + ".tmp-"; }
};

// The lock is a byte of a lock file beside the file, not the file itself: the
// file is replaced by a rename, so a lock on it would stay on the old copy.
// The lock file is kept; removing it would race with the next update opening it.
FileUpdate::FileUpdate(const std::string& path, const std::function<void()>& whileWaiting)
    : state_(std::make_unique<State>())
{
    state_->file = path;
    state_->folder = FolderOf(path);
    state_->wideFile = WideFromUtf8(path);
    if (state_->wideFile.empty())
        return;
    const std::wstring lockPath = WideFromUtf8(joined(state_->folder, "." + baseNameOf(path) + ".lock"));
    Handle lock(::CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!lock.valid())
        return;
    // The lock goes with the handle: a killed process loses it at once.
    OVERLAPPED at{};
    if (!::LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        if (::GetLastError() != ERROR_LOCK_VIOLATION)
            return;
        const auto take = [](Handle& h) {
            OVERLAPPED whole{};
            return ::LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole) != 0;
        };
        switch (TakeLockWithin(lock, take, kLockWait, whileWaiting)) {
        case LockWait::Taken: break;
        case LockWait::TimedOut: state_->result = LockResult::Busy; return;
        case LockWait::Failed: return;
        }
    }
    state_->lock = std::move(lock);
    state_->result = LockResult::Locked;
    removeStaleTemporaries(state_->folder, state_->tempPrefix());
}

FileUpdate::~FileUpdate() = default;

LockResult FileUpdate::result() const
{
    return state_->result;
}

ReadResult FileUpdate::read(std::string& bytes)
{
    const ReadResult result = ReadFileBytes(state_->file, bytes);
    if (result != ReadResult::Ok)
        return result;
    const DWORD attributes = ::GetFileAttributesW(state_->wideFile.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return ReadResult::Failed;
    return result;
}

FileUpdate::Publish FileUpdate::replace(bool hadFile, std::string_view after)
{
    static std::atomic<unsigned> counter{0};
    std::wstring temp;
    Handle out;
    for (int attempt = 0; !out.valid(); ++attempt) {
        const std::string name = state_->tempPrefix() + std::to_string(::GetCurrentProcessId()) + "-" +
                                 std::to_string(::GetTickCount64()) + "-" + std::to_string(counter++);
        temp = WideFromUtf8(joined(state_->folder, name));
        out =
            Handle(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (out.valid())
            break;
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS && attempt < 100)
            continue;
        if (hadFile && (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT))
            return Publish::FolderRefused;
        return Publish::Failed;
    }
    if (!writeAll(out.get(), after) || !::FlushFileBuffers(out.get()) || !out.close() ||
        !moveOver(temp, state_->wideFile)) {
        out.reset();
        ::DeleteFileW(temp.c_str());
        return Publish::Failed;
    }
    return Publish::Done;
}

bool FileUpdate::writeInPlace(std::size_t beforeSize, std::string_view after)
{
    Handle file(::CreateFileW(state_->wideFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return false;
    // Room first, so a full disk fails before a byte of the old text changes.
    if (after.size() > beforeSize && (!seek(file.get(), after.size()) || !::SetEndOfFile(file.get())))
        return false;
    if (!seek(file.get(), 0) || !writeAll(file.get(), after))
        return false;
    if (!seek(file.get(), after.size()) || !::SetEndOfFile(file.get()))
        return false;
    return ::FlushFileBuffers(file.get()) != 0;
}

}  // namespace platform
