// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's three windows, created once at start-up and living until the end.
class TfrmMain;
class TfrmMem;
class TfrmEdit;

extern TfrmMain* frmMain;
extern TfrmMem* frmMem;
extern TfrmEdit* frmEdit;
