// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows' handlers test the old virtual key codes; this is the one place
// where Qt's key codes are translated to them.

// The virtual key code of a Qt key; 0 for keys it has no code for.
int VirtualKeyFromQt(int qtKey);
