#pragma once
// Where the phone book lives. Beside the program while its folder is writable
// by the user (a copy in a home folder, the build folder, a USB stick); else in
// the user's own data folder, so an installed copy keeps each user's phone book.
#include <string>

namespace phonebook {

struct MemoryFileLocation {
    // Where entries are read and stored.
    std::string path;
    // A memory file beside an installed program, read while `path` does not
    // exist yet and copied there on the first store; empty in portable use.
    std::string shippedPath;
};

// The user's data folder for the program: $XDG_DATA_HOME/kalvoro, or
// ~/.local/share/kalvoro when the variable is unset, empty or not absolute.
std::string UserDataDir();

// The choice, made from its inputs alone.
MemoryFileLocation ChooseMemoryFile(const std::string& programDir, bool programDirWritable,
                                    const std::string& userDataDir);

// The one place the program asks: ProgramDir + "Kalvoro.mem" or the user's file.
MemoryFileLocation LocateMemoryFile();

}  // namespace phonebook
