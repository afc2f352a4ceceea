// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A modal dialog's outcome, as QDialog::exec returns it: the dialogs finish with
// done(mrOk) or done(mrCancel); the close box gives mrCancel.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
