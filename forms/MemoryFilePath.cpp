#include "forms/MemoryFile.h"

#include "platform/ProgramDir.h"

// Kept apart from the operations so that programs using only those (the tests,
// the fuzzer) do not need the executable's directory.
std::string MemoryFilePath() { return platform::ProgramDir() + "Kalvoro.mem"; }
