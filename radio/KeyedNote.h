// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A note in the user's own runtime folder that names the keying method while
// the radio is keyed, so that a start after a crash can release what the
// crashed program left keyed. Each program that keys holds its own note
// locked; a note nobody holds is one left behind.
#include <string>

#include "radio/PttSettings.h"

namespace radio {

class KeyedNote {
public:
    KeyedNote();
    ~KeyedNote();
    KeyedNote(const KeyedNote&) = delete;
    KeyedNote& operator=(const KeyedNote&) = delete;

    // Written before the radio is keyed; removed once it has been released.
    void keying(const PttSettings& settings);
    void released();

private:
    std::string path_;
    int fd_ = -1;
};

// Run first at every start: releases what each note left behind names and
// removes the note. Returns the methods it released ("rigctld:..."), for the
// user to be told.
std::string ReleaseLeftKeyed();

}  // namespace radio
