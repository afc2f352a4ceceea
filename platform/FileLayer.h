// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few file operations the core needs, with one implementation for POSIX
// systems and one for Windows. Paths are UTF-8 text on both; on Windows they
// are handed to the wide-character calls, so a user folder named in Czech
// works, and files are read and written as bytes, so line ends stay as they are.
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

enum class ReadResult { Ok, Missing, Failed };

// The whole file into `bytes` (cleared first).
ReadResult ReadFileBytes(const std::string& path, std::string& bytes);

bool FileExists(const std::string& path);

// Whether we may make new files in the folder (the real user's rights).
bool FolderIsWritable(const std::string& folder);

// Makes the folder and its missing parents, private to the user where the
// system has such a thing; true when it then is a folder we may write into.
bool MakePrivateFolder(const std::string& folder);

// The folder part of a path ("." when it has none); both separators count on Windows.
std::string FolderOf(const std::string& path);

// One change of one file, with the crash-safety promise: other updates of the
// file wait while it lives (on POSIX systems, of any file in its folder; the
// lock goes with the process, so a killed one holds nothing), and the file is
// replaced atomically (a new file written and synced beside it, then renamed
// over it), so it is either as it was or as it is meant to be, never torn.
class FileUpdate {
public:
    // Takes the lock; a file that is a link is updated through the link.
    // False from locked() when the lock could not be taken.
    explicit FileUpdate(const std::string& path);
    ~FileUpdate();
    FileUpdate(const FileUpdate&) = delete;
    FileUpdate& operator=(const FileUpdate&) = delete;

    bool locked() const;

    // The file as it is now: nullopt when there is none. Failed also when the
    // file is read-only for us (its owner's wish not to have it replaced).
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
