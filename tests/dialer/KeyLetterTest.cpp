// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dialer/KeyLetter.h"
#include "dialer/Keypad.h"

namespace {

struct KeyLetterRow {
    char displayChar;
    char letter;
    const char* fileName;
};

TEST(KeyLetter, MapsEveryDisplayCharacterToItsSoundName)
{
    const KeyLetterRow rows[] = {
        {'0', '0', "0.wav"},
        {'1', '1', "1.wav"},
        {'5', '5', "5.wav"},
        {'9', '9', "9.wav"},
        {'A', 'A', "A.wav"},
        {'B', 'B', "B.wav"},
        {'C', 'C', "C.wav"},
        {'D', 'D', "D.wav"},
        {'*', 'H', "H.wav"},
        {'+', 'K', "K.wav"},
        // Anything else names itself, a "#" from the phone memory included.
        {'#', '#', "#.wav"},
        {'x', 'x', "x.wav"},
        {'H', 'H', "H.wav"},
        {' ', ' ', " .wav"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("display character '") + row.displayChar + "'");
        EXPECT_EQ(dialer::KeyLetter(row.displayChar), row.letter);
        EXPECT_EQ(dialer::SoundFilePath("/opt/kalvoro/", row.displayChar), std::string("/opt/kalvoro/") + row.fileName);
    }
}

TEST(KeyLetter, PathIsBuiltInFullWhateverTheDirectoryLength)
{
    const std::string longDir = "/" + std::string(600, 'd') + "/";
    EXPECT_EQ(dialer::SoundFilePath(longDir, '*'), longDir + "H.wav");
    EXPECT_EQ(dialer::SoundFilePath("", '7'), "7.wav");
}

// The build declares the generated sound files by name; they must be the
// keypad table's sound letters, in the table's order of digits, letters, H, K.
TEST(KeyLetter, BuildListsEveryKeysSoundFile)
{
    std::string fromTable;
    for (const dialer::Key& key : dialer::kKeypad)
        fromTable += key.soundLetter;
    std::string fromBuild = KALVORO_SOUND_NAMES;
    std::erase(fromBuild, ',');
    std::sort(fromTable.begin(), fromTable.end());
    std::sort(fromBuild.begin(), fromBuild.end());
    EXPECT_EQ(fromBuild, fromTable);
}

}  // namespace
