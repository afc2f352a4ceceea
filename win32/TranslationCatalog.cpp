// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/TranslationCatalog.h"

namespace win32 {

namespace {

// XML's five predefined entities; numeric references are not written by Qt's tools here.
std::string Unescaped(std::string_view text)
{
    std::string out;
    // An entity only gets shorter, so the result never outgrows the input.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool matched = false;
        for (const auto& [entity, c] : kEntities) {
            if (text.substr(i, entity.size()) == entity) {
                out += c;
                // The loop's own ++i steps over the last character: "&lt;" at i = 5 sets i to 8,
                // then 9. As nothing is read twice, "&amp;lt;" gives "&lt;" and not "<".
                i += entity.size() - 1;
                matched = true;
                break;
            }
        }
        // An ampersand that starts none of the five entities is kept as it stands.
        if (!matched)
            out += '&';
    }
    return out;
}

// The text of the first element `tag` in [from, to), and where it ends; the
// opening tag may carry attributes (type="unfinished").
bool Element(std::string_view xml, std::string_view tag, std::size_t from, std::size_t to, std::string_view& text,
             std::string_view& attributes)
{
    const std::string open = "<" + std::string(tag);
    const std::string close = "</" + std::string(tag) + ">";
    std::size_t at = xml.find(open, from);
    while (at != std::string_view::npos && at < to) {
        const std::size_t after = at + open.size();
        // The tag name must end here, or a search for "name" would stop at a longer tag such as
        // <names>.
        if (after < xml.size() && (xml[after] == '>' || xml[after] == ' ' || xml[after] == '/'))
            break;
        at = xml.find(open, after);
    }
    // A match at or past `to` belongs to a later message or context.
    if (at == std::string_view::npos || at >= to)
        return false;
    const std::size_t tagEnd = xml.find('>', at);
    if (tagEnd == std::string_view::npos || tagEnd >= to)
        return false;
    // For <translation type="unfinished"> this is ` type="unfinished"`, with the leading space.
    attributes = xml.substr(at + open.size(), tagEnd - at - open.size());
    if (tagEnd > 0 && xml[tagEnd - 1] == '/') {  // <translation/>
        text = {};
        return true;
    }
    const std::size_t end = xml.find(close, tagEnd);
    if (end == std::string_view::npos || end > to)
        return false;
    text = xml.substr(tagEnd + 1, end - tagEnd - 1);
    return true;
}

}  // namespace

TranslationCatalog TranslationCatalog::FromTs(std::string_view xml)
{
    TranslationCatalog catalog;
    std::size_t at = 0;
    while ((at = xml.find("<context>", at)) != std::string_view::npos) {
        // npos is larger than any size, so a context that is never closed runs to the end of the
        // text.
        const std::size_t end = std::min(xml.find("</context>", at), xml.size());
        std::string_view name, attributes;
        // A context without a name ends the reading; the entries gathered so far are kept.
        if (!Element(xml, "name", at, end, name, attributes))
            break;
        const std::string context = Unescaped(name);
        for (std::size_t m = xml.find("<message", at); m != std::string_view::npos && m < end;
             m = xml.find("<message", m + 1)) {
            // Bounded by its own message, a source cannot be paired with the next message's
            // translation.
            const std::size_t messageEnd = std::min(xml.find("</message>", m), end);
            std::string_view source, translation, sourceAttributes, translationAttributes;
            if (!Element(xml, "source", m, messageEnd, source, sourceAttributes) ||
                !Element(xml, "translation", m, messageEnd, translation, translationAttributes))
                continue;
            // Qt marks messages whose source text has left the program as vanished or obsolete.
            if (translation.empty() || translationAttributes.find("unfinished") != std::string_view::npos ||
                translationAttributes.find("vanished") != std::string_view::npos ||
                translationAttributes.find("obsolete") != std::string_view::npos)
                continue;
            // Keys are stored unescaped to match the plain text that callers pass. If a context
            // and source pair repeats, the last translation wins.
            catalog.entries_[{context, Unescaped(source)}] = Unescaped(translation);
        }
        // Goes on from the closing tag, so the next search finds the following context.
        at = end;
    }
    return catalog;
}

std::string TranslationCatalog::translate(std::string_view context, std::string_view source) const
{
    const auto found = entries_.find(std::pair<std::string, std::string>(context, source));
    return found == entries_.end() ? std::string(source) : found->second;
}

bool TranslationCatalog::has(std::string_view context, std::string_view source) const
{
    return entries_.count(std::pair<std::string, std::string>(context, source)) > 0;
}

}  // namespace win32
