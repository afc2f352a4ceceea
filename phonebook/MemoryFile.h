// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The phone memory's operations on the memory file. Each opens the file
// for itself and keeps nothing of it; names and numbers are the file's bytes.
#include <string>
#include <vector>

namespace phonebook {

// Every name of section "Memory", in file order; a missing file or section gives none.
void ListNames(const std::string& path, std::vector<std::string>& list);

// The number stored under name (at most 1023 characters), or empty text. The
// name is trimmed of blanks and tabs, as the names in the file are on reading.
std::string LookUpNumber(const std::string& path, const std::string& name);

// Stores name=number in section "Memory", replacing the number of an existing
// name. Throws platform::UserError (UnableToWriteTo with the path) when the
// file cannot be written, or with the reason a name cannot be stored; the file
// is then unchanged.
void StoreEntry(const std::string& path, const std::string& name, const std::string& number);

// Removes the line of name from section "Memory", the first one where a file
// edited by hand holds the name twice; every other byte stays. False when the
// name is not there (nothing is written then). Throws as StoreEntry does.
bool RemoveEntry(const std::string& path, const std::string& name);

}  // namespace phonebook
