#include "forms/Forms.h"

TfrmMain* frmMain = nullptr;
TfrmMem* frmMem = nullptr;
TfrmEdit* frmEdit = nullptr;
