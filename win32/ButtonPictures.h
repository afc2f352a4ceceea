// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The item editor's button pictures, drawn with GDI from the same outlines as
// the Qt windows' forms/images/ok.svg and cancel.svg: a green tick for Ok and
// the red cross of the cancel kind.
#include <windows.h>

namespace win32 {

enum class ButtonPicture { Ok, Cancel };

// An 18 x 18 icon with a transparent background; made once, kept for the
// program's life.
HICON PictureIcon(ButtonPicture picture);

// Puts the picture beside the button's caption.
void SetButtonPicture(HWND button, ButtonPicture picture);

}  // namespace win32
