#include "phonebook/PhoneBook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "phonebook/MemoryFile.h"
#include "phonebook/TextEncoding.h"
#include "platform/ProfileFile.h"

namespace phonebook {

namespace {

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

StoredText Shown(std::string bytes)
{
    std::string shown = ShownText(bytes);
    return {std::move(bytes), std::move(shown)};
}

[[noreturn]] void CannotWrite(const std::string& path)
{
    throw std::runtime_error("Unable to write to " + path);
}

// Creates the folder and its missing parents, private to the user.
void MakeFolder(const std::string& folder)
{
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/')
            continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            CannotWrite(folder);
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), W_OK) != 0)
        CannotWrite(folder);
}

// Writes the bytes as a new file at `to`; never replaces a file already there.
void CopyIntoPlace(const std::string& bytes, const std::string& to)
{
    const std::string temp = to + ".copy-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        CannotWrite(to);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // link() refuses to replace, so a file that appeared meanwhile is kept.
    ok = ok && (::link(temp.c_str(), to.c_str()) == 0 || errno == EEXIST);
    ::unlink(temp.c_str());
    if (!ok)
        CannotWrite(to);
}

}  // namespace

PhoneBook::PhoneBook(MemoryFileLocation location) : location_(std::move(location))
{}

std::string PhoneBook::readPath() const
{
    if (!location_.shippedPath.empty() && !Exists(location_.path))
        return location_.shippedPath;
    return location_.path;
}

std::vector<StoredText> PhoneBook::names() const
{
    std::vector<std::string> list;
    ListNames(readPath(), list);
    std::vector<StoredText> names;
    names.reserve(list.size());
    for (std::string& name : list)
        names.push_back(Shown(std::move(name)));
    return names;
}

Entry PhoneBook::entry(const StoredText& name) const
{
    return {name, Shown(LookUpNumber(readPath(), name.bytes))};
}

void PhoneBook::store(const Entry& before, const std::string& name, const std::string& number) const
{
    const Encoding encoding = DetectEncoding(platform::ProfileFile(readPath()).readText());
    const std::string nameBytes = name == before.name.shown ? before.name.bytes : StoredBytes(name, encoding);
    const std::string numberBytes = number == before.number.shown ? before.number.bytes : StoredBytes(number, encoding);
    prepareUserFile();
    StoreEntry(location_.path, nameBytes, numberBytes);
}

bool PhoneBook::remove(const StoredText& name) const
{
    prepareUserFile();
    return RemoveEntry(location_.path, name.bytes);
}

void PhoneBook::prepareUserFile() const
{
    if (location_.shippedPath.empty())
        return;
    const std::string& path = location_.path;
    MakeFolder(path.substr(0, path.rfind('/')));
    if (Exists(path) || !Exists(location_.shippedPath))
        return;
    CopyIntoPlace(platform::ProfileFile(location_.shippedPath).readText(), path);
}

}  // namespace phonebook
