// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the phone book lives. Beside the program while its folder is writable
// by the user (a copy in a home folder, the build folder, a USB stick); in the
// user's own data folder for an installed copy, whoever runs it (root may write
// the installed folder, which is the package's, not the user's), and wherever
// the program's folder is not writable.
#include <string>

namespace phonebook {

struct MemoryFileLocation {
    // Where entries are read and stored.
    std::string path;
    // A memory file beside an installed program, read while `path` does not
    // exist yet and copied there on the first store; empty in portable use.
    std::string shippedPath;
    // A portable copy whose folder cannot be written keeps its phone book in
    // the user's folder instead, where the user would not look for it.
    bool movedFromProgramDir = false;
};

// The choice, made from its inputs alone.
MemoryFileLocation ChooseMemoryFile(const std::string& programDir, bool programDirWritable, bool installedCopy,
                                    const std::string& userDataDir);

// The one place the program asks: ProgramDir + "Kalvoro.mem" or the user's file.
MemoryFileLocation LocateMemoryFile();

}  // namespace phonebook
