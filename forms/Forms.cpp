// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/Forms.h"

// All three start null; TfrmMain's constructor sets frmMem.
TfrmMain* frmMain = nullptr;
TfrmMem* frmMem = nullptr;
TfrmEdit* frmEdit = nullptr;
