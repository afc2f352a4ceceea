// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory file's text: files written by the old Windows program are in
// Windows-1250, files of ours in UTF-8. Shown text is always UTF-8.
#include <string>
#include <string_view>

namespace phonebook {

enum class Encoding { Utf8, Windows1250 };

// Valid UTF-8 (pure ASCII included) is UTF-8; anything else is Windows-1250.
bool IsValidUtf8(std::string_view bytes);
Encoding DetectEncoding(std::string_view fileBytes);

// How stored bytes are shown: as UTF-8 when they are valid UTF-8, otherwise as
// Windows-1250. Decided per text, so a file that already mixes the two shows
// every name readably.
std::string ShownText(std::string_view bytes);

// The bytes that store shown text in a file of the given encoding. Throws
// platform::UserError (NameNotInFileEncoding) when the encoding cannot hold it.
std::string StoredBytes(std::string_view shown, Encoding encoding);

}  // namespace phonebook
