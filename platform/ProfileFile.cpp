// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProfileFile.h"

#include <utility>

#include "platform/FileLayer.h"
#include "platform/UserMessage.h"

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
        throw UserError(MessageId::EmptyName);
    if (trimmed.find('=') != std::string_view::npos)
        throw UserError(MessageId::NameWithEqualsSign);
    if (trimmed.front() == '[')
        throw UserError(MessageId::NameStartingWithBracket);
    if (trimmed.front() == ';')
        throw UserError(MessageId::NameStartingWithSemicolon);
    if (trimmed.find_first_of("\r\n") != std::string_view::npos)
        throw UserError(MessageId::NameWithLineBreak);
    return std::string(trimmed);
}

void checkStorableValue(std::string_view value)
{
    // A line break would end the entry early and make the rest a line of its own.
    if (value.find_first_of("\r\n") != std::string_view::npos)
        throw UserError(MessageId::NumberWithLineBreak);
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

[[noreturn]] void CannotWrite(const std::string& path)
{
    throw UserError(MessageId::UnableToWriteTo, {path});
}

// Throws the reason a file that is there is no profile file to read.
void RefuseOddFile(ReadResult result, const std::string& path)
{
    switch (result) {
    case ReadResult::NotRegular: throw UserError(MessageId::NotAPhoneBook, {path});
    case ReadResult::TooLarge: throw UserError(MessageId::PhoneBookTooLarge, {path});
    case ReadResult::LinkRefused: throw UserError(MessageId::LinkNotFollowed, {path});
    case ReadResult::Ok:
    case ReadResult::Missing:
    case ReadResult::Failed: break;
    }
}

}  // namespace

ProfileFile::ProfileFile(std::string path, std::string seedPath, std::function<void()> whileWaiting)
    : path_(std::move(path)), seedPath_(std::move(seedPath)), whileWaiting_(std::move(whileWaiting))
{}

std::optional<std::string> ProfileFile::readCurrent() const
{
    std::string text;
    ReadResult result = ReadFileBytes(path_, text);
    RefuseOddFile(result, path_);
    if (result == ReadResult::Missing && !seedPath_.empty()) {
        result = ReadFileBytes(seedPath_, text);
        RefuseOddFile(result, seedPath_);
    }
    if (result != ReadResult::Ok)
        return std::nullopt;
    return text;
}

std::vector<std::string> ProfileFile::readSectionNames(std::string_view section) const
{
    const std::optional<std::string> text = readCurrent();
    return text ? profile::sectionNames(*text, section) : std::vector<std::string>{};
}

std::string ProfileFile::readString(std::string_view section, std::string_view name, std::string_view fallback,
                                    std::size_t maxLength) const
{
    std::string value(fallback);
    if (const std::optional<std::string> text = readCurrent()) {
        if (auto found = profile::findValue(*text, section, name))
            value = std::move(*found);
    }
    if (value.size() > maxLength)
        value.resize(maxLength);
    return value;
}

bool ProfileFile::update(const Edit& edit)
{
    FileUpdate file(path_, whileWaiting_);
    switch (file.result()) {
    case LockResult::Locked: break;
    case LockResult::Busy: throw UserError(MessageId::PhoneBookBusy, {path_});
    case LockResult::LinkRefused: throw UserError(MessageId::LinkNotFollowed, {path_});
    case LockResult::Failed: CannotWrite(path_);
    }
    std::optional<std::string> before(std::in_place);
    bool hadFile = false;
    const ReadResult read = file.read(*before);
    RefuseOddFile(read, path_);
    switch (read) {
    case ReadResult::Ok: hadFile = true; break;
    case ReadResult::Missing:
        before.reset();
        // A seed that cannot be read is no reason to refuse a first store.
        if (!seedPath_.empty()) {
            std::string seed;
            if (ReadFileBytes(seedPath_, seed) == ReadResult::Ok)
                before = std::move(seed);
        }
        break;
    case ReadResult::Failed:
    case ReadResult::NotRegular:
    case ReadResult::TooLarge:
    case ReadResult::LinkRefused: CannotWrite(path_);
    }
    const std::optional<std::string> after = edit(before);
    if (!after)
        return false;
    switch (file.replace(hadFile, *after)) {
    case FileUpdate::Publish::Done: break;
    case FileUpdate::Publish::Failed: CannotWrite(path_);
    case FileUpdate::Publish::FolderRefused:
        if (!file.writeInPlace(before->size(), *after))
            CannotWrite(path_);
    }
    return true;
}

void ProfileFile::writeString(std::string_view section, std::string_view name, std::string_view value)
{
    const std::string storedName = profile::storableName(name);
    profile::checkStorableValue(value);
    update([&](const std::optional<std::string>& text) -> std::optional<std::string> {
        return profile::withValue(text, section, storedName, value);
    });
}

bool ProfileFile::deleteEntry(std::string_view section, std::string_view name)
{
    return update([&](const std::optional<std::string>& text) -> std::optional<std::string> {
        if (!text)
            return std::nullopt;
        return profile::withoutEntry(*text, section, name);
    });
}

}  // namespace platform
