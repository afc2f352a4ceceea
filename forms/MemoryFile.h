#pragma once
// The phone memory's three operations on the memory file, Kalvoro.mem beside the
// program. Each operation opens the file for itself and keeps nothing of it.
#include <string>
#include <vector>

// ProgramDir + "Kalvoro.mem".
std::string MemoryFilePath();

// Every name of section "Memory", in file order; a missing file or section gives none.
void ListNames(const std::string& path, std::vector<std::string>& list);

// The number stored under name (at most 1023 characters), or empty text.
std::string LookUpNumber(const std::string& path, const std::string& name);

// Stores name=number in section "Memory", replacing the number of an existing
// name. Throws std::runtime_error("Unable to write to <path>") when the file
// cannot be written, or the reason a name cannot be stored; the file is then
// unchanged.
void StoreEntry(const std::string& path, const std::string& name, const std::string& number);
