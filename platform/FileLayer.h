// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few file operations the core needs, with one implementation for POSIX
// systems and one for Windows. Paths are UTF-8 text on both; on Windows they
// are handed to the wide-character calls, so a user folder named in Czech
// works, and files are read and written as bytes, so line ends stay as they are.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Far above any phone book a person keeps (a few hundred bytes a page of
// names), so only a file that is not one is refused for its size.
inline constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

// NotRegular: a FIFO, a device or a socket, never opened as a file (a folder
// in the file's place is Failed). TooLarge: more than kMaxFileBytes, by its
// size or while it is read. LinkRefused: reached through a link that is not
// followed (see FileUpdate).
enum class ReadResult { Ok, Missing, Failed, NotRegular, TooLarge, LinkRefused };

// The whole file into `bytes` (cleared first; left empty unless Ok).
ReadResult ReadFileBytes(const std::string& path, std::string& bytes);

bool FileExists(const std::string& path);

// Whether we may make new files in the folder (the real user's rights).
bool FolderIsWritable(const std::string& folder);

// Makes the folder and its missing parents, private to the user where the
// system has such a thing; true when it then is a folder we may write into.
// A link on the way is followed only as FileUpdate follows one.
bool MakePrivateFolder(const std::string& folder);

// The folder part of a path ("." when it has none); both separators count on Windows.
std::string FolderOf(const std::string& path);

// Busy: another update held the lock for longer than FileUpdate::kLockWait.
enum class LockResult { Locked, Busy, LinkRefused, Failed };

// One change of one file, with the crash-safety promise: other updates of the
// file wait while it lives (the lock goes with the process, so a killed one
// holds nothing), and the file is replaced atomically (a new file written and
// synced beside it, then renamed over it), so it is either as it was or as it
// is meant to be, never torn.
//
// On POSIX systems the lock is a file in the user's own runtime folder, which
// no other user can open, so another user cannot hold an update up; and a link
// on the way to the file (to a folder or to the file itself) is followed only
// when it belongs to the user or to root and leads to something of the user's
// or of the link's owner, so root using another user's folder never writes
// where that user's link points.
class FileUpdate {
public:
    // How long an update waits for another one to end before it gives up.
    static constexpr std::chrono::milliseconds kLockWait{3000};

    // Finds the file and takes the lock, waiting at most kLockWait; the wait
    // itself runs off the caller's thread, and `whileWaiting`, when given, is
    // called every few milliseconds of it, so a window can keep drawing itself.
    explicit FileUpdate(const std::string& path, const std::function<void()>& whileWaiting = {});
    ~FileUpdate();
    FileUpdate(const FileUpdate&) = delete;
    FileUpdate& operator=(const FileUpdate&) = delete;

    LockResult result() const;
    bool locked() const { return result() == LockResult::Locked; }

    // The file as it is now (Missing when there is none), read as
    // ReadFileBytes reads. Failed also when the file is read-only for us (its
    // owner's wish not to have it replaced).
    ReadResult read(std::string& bytes);

    enum class Publish { Done, FolderRefused, Failed };
    // Writes `after` as the new file. FolderRefused: the folder takes no new
    // file (nothing was changed); the caller may then write in place.
    // `hadFile` tells whether read() found one, whose permissions are kept.
    Publish replace(bool hadFile, std::string_view after);

    // Overwrites the file where it is, for a folder that takes no new file:
    // room is claimed first where the system can, but a failure after that can
    // leave it part-written.
    bool writeInPlace(std::size_t beforeSize, std::string_view after);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
