// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows windows' texts in the user's language: English as written, or
// the translation of the same Qt context and source text as the Qt windows.
#include <string>

namespace win32 {

// Chooses the catalogue for the user's interface language (Czech, else none)
// from the translations built into the program. Call once at start-up.
void LoadTranslations();

// The text in the user's language (UTF-8).
std::string Tr(const char* context, const char* source);
// The same as wide text, for the system's calls.
std::wstring TrW(const char* context, const char* source);

struct FormControl;
// A control's caption from its window's definition: translated, unless the
// definition marks it to be shown as it stands.
std::wstring CaptionOf(const char* context, const FormControl& control);

}  // namespace win32
