#include "platform/ProfileFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace platform {
namespace profile {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::size_t skipBlanks(std::string_view text, std::size_t from, std::size_t to)
{
    while (from < to && isBlank(text[from]))
        ++from;
    return from;
}

std::size_t dropBlanks(std::string_view text, std::size_t from, std::size_t to)
{
    while (to > from && isBlank(text[to - 1]))
        --to;
    return to;
}

std::string_view trim(std::string_view s)
{
    const std::size_t b = skipBlanks(s, 0, s.size());
    return s.substr(b, dropBlanks(s, b, s.size()) - b);
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The profile functions compare section and key names without regard to ASCII
// case; the length must match exactly.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

enum class Kind { Other, Header, Comment, Entry };

// One line of the file: its content [begin, end) and its line end [end, next).
// For an entry, the trimmed name and the trimmed raw value (quotes included),
// as offsets into the whole text so the writer can replace the value in place.
struct Line {
    std::size_t begin = 0, end = 0, next = 0;
    Kind kind = Kind::Other;
    std::string_view header;
    std::string_view name;
    std::size_t valueBegin = 0, valueEnd = 0;
};

Line parseLine(std::string_view text, std::size_t begin, std::size_t end, std::size_t next)
{
    Line line;
    line.begin = begin;
    line.end = end;
    line.next = next;
    const std::size_t first = skipBlanks(text, begin, end);
    if (first < end && text[first] == '[') {
        const std::size_t close = text.find(']', first + 1);
        if (close != std::string_view::npos && close < end) {
            line.kind = Kind::Header;
            line.header = trim(text.substr(first + 1, close - first - 1));
            return line;
        }
    }
    if (first < end && text[first] == ';') {
        line.kind = Kind::Comment;
        return line;
    }
    const std::size_t eq = text.find('=', first);
    if (eq == std::string_view::npos || eq >= end)
        return line;
    const std::string_view name = trim(text.substr(first, eq - first));
    // A line "=value" has no name to list, find or store under: it is ignored.
    if (name.empty())
        return line;
    line.kind = Kind::Entry;
    line.name = name;
    line.valueBegin = skipBlanks(text, eq + 1, end);
    line.valueEnd = dropBlanks(text, line.valueBegin, end);
    return line;
}

// Calls f(line) for every line from the start (after a byte-order mark); CRLF,
// LF and CR all end a line. Stops when f returns false.
template <class F>
void forEachLine(std::string_view text, F&& f)
{
    std::size_t pos = text.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        std::size_t next = end;
        if (next < text.size()) {
            if (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n')
                next += 2;
            else
                next += 1;
        }
        if (!f(parseLine(text, pos, end, next)))
            return;
        pos = next;
    }
}

// Calls f(line) for every line of the first section named `section`.
template <class F>
void forEachSectionLine(std::string_view text, std::string_view section, F&& f)
{
    bool inside = false;
    forEachLine(text, [&](const Line& line) {
        if (line.kind == Kind::Header) {
            if (inside)
                return false;  // a later section, even of the same name, is not read
            inside = sameName(line.header, section);
            if (inside)
                f(line);
            return true;
        }
        if (inside)
            f(line);
        return true;
    });
}

std::string unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// The file's own line end: the first one in it; CRLF when it has none.
std::string_view lineEndOf(std::string_view text)
{
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos)
        return "\r\n";
    if (text[at] == '\r')
        return (at + 1 < text.size() && text[at + 1] == '\n') ? "\r\n" : "\r";
    return "\n";
}

}  // namespace

std::vector<std::string> sectionNames(std::string_view text, std::string_view section)
{
    std::vector<std::string> names;
    forEachSectionLine(text, section, [&](const Line& line) {
        if (line.kind == Kind::Entry)
            names.emplace_back(line.name);
    });
    return names;
}

std::optional<std::string> findValue(std::string_view text, std::string_view section, std::string_view name)
{
    std::optional<std::string> found;
    forEachSectionLine(text, section, [&](const Line& line) {
        if (!found && line.kind == Kind::Entry && sameName(line.name, name))
            found = unquote(text.substr(line.valueBegin, line.valueEnd - line.valueBegin));
    });
    return found;
}

std::string storableName(std::string_view name)
{
    // The reader drops blanks at a name's ends, so storing them would be a lie.
    const std::string_view trimmed = trim(name);
    if (trimmed.empty())
        throw std::runtime_error("Unable to store an empty name");
    if (trimmed.find('=') != std::string_view::npos)
        throw std::runtime_error("Unable to store a name containing \"=\"");
    if (trimmed.front() == '[')
        throw std::runtime_error("Unable to store a name starting with \"[\"");
    if (trimmed.front() == ';')
        throw std::runtime_error("Unable to store a name starting with \";\"");
    if (trimmed.find_first_of("\r\n") != std::string_view::npos)
        throw std::runtime_error("Unable to store a name containing a line break");
    return std::string(trimmed);
}

void checkStorableValue(std::string_view value)
{
    // A line break would end the entry early and make the rest a line of its own.
    if (value.find_first_of("\r\n") != std::string_view::npos)
        throw std::runtime_error("Unable to store a number containing a line break");
}

std::string withValue(const std::optional<std::string>& file, std::string_view section, std::string_view name,
                      std::string_view value)
{
    std::string entry;
    entry.reserve(name.size() + 1 + value.size());
    entry.append(name).append("=").append(value);
    if (!file)
        return "[" + std::string(section) + "]\r\n" + entry + "\r\n";

    const std::string_view text = *file;
    const std::string_view eol = lineEndOf(text);
    bool haveSection = false;
    std::size_t insertAt = 0;  // the end of the section's last entry, or of its header
    std::optional<Line> match;
    forEachSectionLine(text, section, [&](const Line& line) {
        if (line.kind == Kind::Header) {
            haveSection = true;
            insertAt = line.end;
        } else if (line.kind == Kind::Entry) {
            insertAt = line.end;
            if (!match && sameName(line.name, name))
                match = line;
        }
    });

    std::string out;
    out.reserve(text.size() + entry.size() + 2 * eol.size() + section.size() + 2);
    if (match) {
        // Keep the file's own spelling of the name and the spacing around the value.
        out.append(text.substr(0, match->valueBegin));
        out.append(value);
        out.append(text.substr(match->valueEnd));
    } else if (haveSection) {
        // Inserted before the line end of the line it follows, so that line end
        // (whatever it is) now ends the new line.
        out.append(text.substr(0, insertAt));
        out.append(eol).append(entry);
        out.append(text.substr(insertAt));
    } else {
        out.append(text);
        const bool bomOnly = text == kBom;
        if (!text.empty() && !bomOnly && text.back() != '\n' && text.back() != '\r')
            out.append(eol);
        out.append("[").append(section).append("]").append(eol);
        out.append(entry).append(eol);
    }
    return out;
}

std::optional<std::string> withoutEntry(std::string_view text, std::string_view section, std::string_view name)
{
    std::optional<Line> match;
    forEachSectionLine(text, section, [&](const Line& line) {
        if (!match && line.kind == Kind::Entry && sameName(line.name, name))
            match = line;
    });
    if (!match)
        return std::nullopt;
    std::string out(text.substr(0, match->begin));
    out.append(text.substr(match->next));
    return out;
}

}  // namespace profile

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

enum class ReadResult { Ok, Missing, Failed };

ReadResult readAll(const std::string& path, std::string& out)
{
    out.clear();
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
        out.append(buf, static_cast<std::size_t>(n));
    }
}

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

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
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

// Temporary files left by a store that was killed before its rename. Called
// with the folder lock held, so no other store is writing one right now.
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

ProfileFile::ProfileFile(std::string path) : path_(std::move(path))
{}

std::string ProfileFile::readText() const
{
    std::string text;
    if (readAll(path_, text) != ReadResult::Ok)
        text.clear();
    return text;
}

std::vector<std::string> ProfileFile::readSectionNames(std::string_view section) const
{
    std::string text;
    if (readAll(path_, text) != ReadResult::Ok)
        return {};
    return profile::sectionNames(text, section);
}

std::string ProfileFile::readString(std::string_view section, std::string_view name, std::string_view fallback,
                                    std::size_t maxLength) const
{
    std::string text;
    std::string value(fallback);
    if (readAll(path_, text) == ReadResult::Ok) {
        if (auto found = profile::findValue(text, section, name))
            value = std::move(*found);
    }
    if (value.size() > maxLength)
        value.resize(maxLength);
    return value;
}

// One store, step by step; every step that fails throws "Unable to write to <path>".
class ProfileFile::Store {
public:
    explicit Store(const std::string& path)
        // A memory file that is a link to another file is stored through the
        // link, so the rename replaces the file it points to, not the link.
        : shownPath_(path), file_(linkTarget(path)), folder_(folderOf(file_))
    {}

    [[noreturn]] void fail() const { throw std::runtime_error("Unable to write to " + shownPath_); }

    // The lock is on the folder, not the file: the file is replaced by a rename,
    // so a lock on it would be left behind on the old copy. It also covers the
    // first store, when there is no file yet. Held until the store ends.
    void lockFolder()
    {
        dirFd_ = Fd(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dirFd_.valid())
            fail();
        while (::flock(dirFd_.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                fail();
        }
        removeStaleTemporaries(dirFd_.get(), tempPrefix());
    }

    // The file as it is now; nullopt when there is none yet. A file its owner
    // made read-only is not ours to replace, even though the folder would let us.
    std::optional<std::string> readCurrent()
    {
        std::string current;
        switch (readAll(file_, current)) {
        case ReadResult::Ok: break;
        case ReadResult::Missing: return std::nullopt;
        case ReadResult::Failed: fail();
        }
        if (::stat(file_.c_str(), &old_) != 0 || ::access(file_.c_str(), W_OK) != 0)
            fail();
        return current;
    }

    // Writes a new file beside the old one and renames it over it. False when
    // the folder takes no new file, so the caller may still write in place.
    bool replaceBeside(const std::optional<std::string>& before, const std::string& after)
    {
        std::string temp = (folder_ == "/" ? std::string("/") : folder_ + "/") + tempPrefix() + "XXXXXX";
        Fd tempFd(::mkostemp(temp.data(), O_CLOEXEC));
        if (!tempFd.valid()) {
            const int error = errno;
            if (before && (error == EACCES || error == EPERM || error == EROFS))
                return false;
            fail();
        }
        const auto dropTemp = [&]() {
            tempFd.reset();
            ::unlink(temp.c_str());
            fail();
        };
        mode_t mode = 0666;
        if (before) {
            mode = old_.st_mode & 07777;
            // Keeps the owner when root stores into a user's file; harmless if refused.
            if (::fchown(tempFd.get(), old_.st_uid, old_.st_gid) != 0) {}
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode &= ~mask;
        }
        if (!writeAll(tempFd.get(), after, 0))
            dropTemp();
        if (::fchmod(tempFd.get(), mode) != 0)
            dropTemp();
        if (::fsync(tempFd.get()) != 0)
            dropTemp();
        if (::close(tempFd.release()) != 0)
            dropTemp();
        if (::rename(temp.c_str(), file_.c_str()) != 0)
            dropTemp();
        // The rename is done; a folder that cannot be synced (some file systems
        // refuse) does not undo it, so this is not reported as a failure.
        ::fsync(dirFd_.get());
        return true;
    }

    // The folder takes no new file but the file itself is writable. The room is
    // claimed first where the system can, so a full disk usually fails before a
    // byte changes; a failure after that can leave the file part-written.
    void writeInPlace(const std::string& before, const std::string& after)
    {
        Fd fd(::open(file_.c_str(), O_WRONLY | O_CLOEXEC));
        if (!fd.valid())
            fail();
#if defined(__linux__)
        if (after.size() > before.size()) {
            const int err = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(after.size()));
            if (err != 0 && err != EOPNOTSUPP && err != EINVAL)
                fail();
        }
#endif
        if (!writeAll(fd.get(), after, 0))
            fail();
        if (after.size() < before.size() && ::ftruncate(fd.get(), static_cast<off_t>(after.size())) != 0)
            fail();
        if (::fsync(fd.get()) != 0)
            fail();
    }

private:
    std::string tempPrefix() const
    {
        return "." + baseNameOf(file_) + ".tmp-";
    }

    std::string shownPath_;
    std::string file_;
    std::string folder_;
    Fd dirFd_;
    struct stat old_ {};
};

template <class Change>
bool ProfileFile::replaceWith(Change&& change)
{
    Store store(path_);
    store.lockFolder();
    const std::optional<std::string> before = store.readCurrent();
    const std::optional<std::string> after = change(before);
    if (!after)
        return false;
    if (!store.replaceBeside(before, *after))
        store.writeInPlace(*before, *after);
    return true;
}

void ProfileFile::writeString(std::string_view section, std::string_view name, std::string_view value)
{
    const std::string storedName = profile::storableName(name);
    profile::checkStorableValue(value);
    replaceWith([&](const std::optional<std::string>& before) -> std::optional<std::string> {
        return profile::withValue(before, section, storedName, value);
    });
}

bool ProfileFile::deleteEntry(std::string_view section, std::string_view name)
{
    return replaceWith([&](const std::optional<std::string>& before) -> std::optional<std::string> {
        if (!before)
            return std::nullopt;
        return profile::withoutEntry(*before, section, name);
    });
}

}  // namespace platform
