// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFile.h"

#include <cstdint>
#include <vector>

#include "platform/FileLayer.h"
#include "platform/ProfileFile.h"

namespace settings {

namespace {

// One stored setting: where it stands in the file and which member holds it.
// A new page's settings are new rows here.
struct Field {
    const char* section;
    const char* name;
    // Returns a reference into the Settings it is given, so one row serves both for reading a
    // value in and for storing it.
    std::string& (*value)(Settings&);
};

const Field kFields[] = {
    {"Sound", "OutputDevice", [](Settings& s) -> std::string& { return s.sound.outputDevice; }},
};

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Decodes each sequence: the lead byte gives the number of bytes to follow and the first bits of
// the code, and each following byte adds six more. Empty text passes.
bool isUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // i + more is the index of the sequence's last byte, so it has to be inside the text
        // before the loop reads it. A lone 0xC3 at the end has i + 1 equal to the size and is
        // refused.
        if (i + more >= text.size())
            return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // For the bytes C3 A9 the code starts as 0x03, and (0x03 << 6) | 0x29 gives 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode's end are not UTF-8.
        static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // kLeast is indexed by the number of following bytes. C0 80 decodes to 0, which is below
        // the 0x80 that two bytes must reach, so it is refused.
        if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

// The file's lines, each without its line end ("\n" or "\r\n").
std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // On a last line without a line break, end is npos and substr takes all that is left.
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        // Text that ends in a line break gives no extra empty line after it: "a\n" is one line,
        // "a\n\n" is two.
        text.remove_prefix(end + 1);
    }
    return lines;
}

enum class LineKind { Blank, Comment, Header, Entry, Malformed };

LineKind kindOf(std::string_view line)
{
    const std::string_view t = trim(line);
    if (t.empty())
        return LineKind::Blank;
    if (t.front() == ';' || t.front() == '#')
        return LineKind::Comment;
    // The size test refuses "[]", which names no section.
    if (t.front() == '[')
        return t.back() == ']' && t.size() > 2 ? LineKind::Header : LineKind::Malformed;
    const std::size_t equals = t.find('=');
    // Only the name has to be there: "=x" is malformed, while "x=" is an entry with an empty
    // value.
    if (equals == std::string_view::npos || trim(t.substr(0, equals)).empty())
        return LineKind::Malformed;
    return LineKind::Entry;
}

// The number of the first line that makes the text no settings file, or 0.
std::size_t firstBadLine(std::string_view text)
{
    // The byte order mark would otherwise be taken as part of the first line and hide a "[" or ";"
    // there. It holds no line break, so the line numbers stay right.
    if (text.starts_with(kBom))
        text.remove_prefix(kBom.size());
    const std::vector<std::string_view> lines = linesOf(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Checking line by line is enough, as a line break byte is never part of a longer UTF-8
        // sequence, and it tells which line is bad. Lines count from 1, which leaves 0 free for
        // "none".
        if (!isUtf8(lines[i]) || kindOf(lines[i]) == LineKind::Malformed)
            return i + 1;
    }
    return 0;
}

// The line of the first entry `name` of the first section `section`, for telling where a bad value stands.
std::size_t lineOfEntry(std::string_view text, std::string_view section, std::string_view name)
{
    if (text.starts_with(kBom))
        text.remove_prefix(kBom.size());
    const std::vector<std::string_view> lines = linesOf(text);
    bool inSection = false;
    // Ignores case for ASCII letters only; other bytes have to match exactly.
    const auto sameName = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
            if (lower(a[i]) != lower(b[i]))
                return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view t = trim(lines[i]);
        switch (kindOf(lines[i])) {
        // kindOf() calls a line a header only when it has more than two characters, so size() - 2
        // cannot wrap. Blanks inside the brackets are dropped too: "[ Sound ]" matches Sound.
        case LineKind::Header: inSection = sameName(trim(t.substr(1, t.size() - 2)), section); break;
        case LineKind::Entry:
            // An Entry has an "=", and the first one ends the name, so "a=b=c" is the entry a.
            if (inSection && sameName(trim(t.substr(0, t.find('='))), name))
                return i + 1;
            break;
        default: break;
        }
    }
    return 0;
}

platform::UserMessage malformed(const std::string& path, std::size_t line)
{
    return {platform::MessageId::SettingsMalformed, {path, std::to_string(line)}};
}

}  // namespace

bool IsStorableValue(std::string_view value)
{
    // Comparing with the trimmed text refuses blanks at either end. An empty value passes, which
    // the system's default output device needs.
    if (!isUtf8(value) || trim(value) != value)
        return false;
    for (char c : value) {
        // The cast matters where char is signed: the bytes of a non-ASCII letter would be negative
        // there and count as control characters. Line breaks and tabs are refused here.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    // A value in quotes would be read back without them.
    return !(value.size() >= 2 &&
             ((value.front() == '"' && value.back() == '"') || (value.front() == '\'' && value.back() == '\'')));
}

SettingsRead ReadSettingsText(const std::optional<std::string>& text, const std::string& path)
{
    SettingsRead read;
    if (!text)
        return read;
    // The whole text is checked before any value is looked up, so one malformed line anywhere
    // gives the defaults, even when the known entries read well.
    if (const std::size_t bad = firstBadLine(*text); bad != 0) {
        read.problem = malformed(path, bad);
        return read;
    }
    // Filled apart from read and moved in only when every field has passed, so a bad value never
    // leaves read with half of the file's settings.
    Settings settings;
    for (const Field& field : kFields) {
        const std::optional<std::string> value = platform::profile::findValue(*text, field.section, field.name);
        // A setting the file does not name keeps its default.
        if (!value)
            continue;
        if (!IsStorableValue(*value)) {
            read.problem = malformed(path, lineOfEntry(*text, field.section, field.name));
            return read;
        }
        field.value(settings) = *value;
    }
    read.settings = std::move(settings);
    return read;
}

std::string SettingsText(const std::optional<std::string>& before, const Settings& settings)
{
    // The accessors in kFields take a Settings that can be changed, so they work on a copy of the
    // const one.
    Settings values = settings;
    std::optional<std::string> text = before;
    if (text && firstBadLine(*text) != 0)
        text.reset();
    for (const Field& field : kFields) {
        const std::string& value = field.value(values);
        if (!IsStorableValue(value))
            throw platform::UserError(platform::MessageId::SettingNotStorable, {field.name});
        // Each round starts from the text the last one gave, so the values add up in one text.
        text = platform::profile::withValue(text, field.section, field.name, value);
    }
    return text.value_or(std::string());
}

std::string SettingsFilePath(const phonebook::MemoryFileLocation& phoneBook)
{
    const std::string folder = platform::FolderOf(phoneBook.path);
    return folder + platform::kPathSeparator + kSettingsFileName;
}

SettingsFile::SettingsFile(std::string path) : path_(std::move(path))
{}

SettingsRead SettingsFile::load() const
{
    std::string bytes;
    // A missing file is normal and gives the defaults without a message. The results that break
    // out of the switch give the defaults and a message naming the path.
    switch (platform::ReadFileBytes(path_, bytes)) {
    case platform::ReadResult::Ok: return ReadSettingsText(bytes, path_);
    case platform::ReadResult::Missing: return {};
    case platform::ReadResult::Failed:
    case platform::ReadResult::NotRegular:
    case platform::ReadResult::TooLarge:
    case platform::ReadResult::LinkRefused: break;
    }
    return {Settings{}, platform::UserMessage{platform::MessageId::SettingsUnreadable, {path_}}};
}

void SettingsFile::save(const Settings& settings) const
{
    const std::string folder = platform::FolderOf(path_);
    if (!platform::FileExists(folder) && !platform::MakePrivateFolder(folder))
        throw platform::UserError(platform::MessageId::UnableToWriteTo, {folder});
    platform::ProfileFile file(path_);
    // The values are merged into the text update() hands over, not into one remembered from
    // load(). A value that cannot be stored throws out of the callback before it returns any new
    // text.
    file.update([&](const std::optional<std::string>& before) -> std::optional<std::string> {
        return SettingsText(before, settings);
    });
}

}  // namespace settings
