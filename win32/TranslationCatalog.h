// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The translations of the Windows windows, read from the same Qt translation
// files (.ts) as the Qt windows use: one catalogue per language, looked up by
// the Qt context (the window's class) and the English source text.
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace win32 {

class TranslationCatalog {
public:
    // Reads the messages of a .ts file; unfinished and empty translations are
    // left out, so their English source shows instead.
    static TranslationCatalog FromTs(std::string_view tsXml);

    // The translation (UTF-8), or the source itself when there is none.
    std::string translate(std::string_view context, std::string_view source) const;
    bool has(std::string_view context, std::string_view source) const;
    std::size_t size() const { return entries_.size(); }

private:
    std::map<std::pair<std::string, std::string>, std::string, std::less<>> entries_;
};

}  // namespace win32
