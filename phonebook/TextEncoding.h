// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory file's text: files written by the old Windows program are in
// Windows-1250, as are the new files of ours on a Windows whose ANSI code page
// it is; other files of ours are UTF-8. Shown text is always UTF-8.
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

// The encoding a new file takes (one that holds nothing beyond ASCII yet): on
// a Windows whose ANSI code page is Windows-1250, that code page, as the
// single-byte programs there write it; elsewhere UTF-8. Another ANSI code page
// is not used: the file's single-byte text is read as Windows-1250 by both
// programs, so it would come back garbled.
Encoding NewFileEncoding();

// The bytes that store shown text in a file that now holds `fileBytes`: in the
// encoding of a file with text beyond ASCII (throwing as StoredBytes does), in
// `newFileEncoding` for one without. Where a new file's Windows-1250 cannot
// hold the text, it is stored in UTF-8 and the file is a UTF-8 file from then
// on: every line before it is ASCII, the same in both, so both programs read
// every name, and the entry is stored rather than refused.
std::string StoredBytesInFile(std::string_view shown, std::string_view fileBytes,
                              Encoding newFileEncoding = NewFileEncoding());

}  // namespace phonebook
