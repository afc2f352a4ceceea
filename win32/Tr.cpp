// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/Tr.h"

#include <windows.h>

#include <optional>
#include <string_view>

#include "win32/FormControl.h"
#include "win32/Text.h"
#include "win32/TranslationCatalog.h"

namespace win32 {

namespace {

// Looks texts up in one catalogue shared by the whole program, the static inside Catalog().
// LoadTranslations fills it from a resource when the interface language is Czech; otherwise it
// stays empty and Tr returns the source text. Texts fetched before that call therefore stay in
// English.
std::optional<TranslationCatalog>& Catalog()
{
    static std::optional<TranslationCatalog> catalog;
    return catalog;
}

// A .ts file built into the program as a resource (kalvoro.rc).
std::string_view Resource(const wchar_t* name)
{
    HRSRC found = FindResourceW(nullptr, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (found == nullptr)
        return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    // The view points straight into the module's resource data, which carries no terminating null,
    // so the length must come from SizeofResource.
    return data ? std::string_view(static_cast<const char*>(data), SizeofResource(nullptr, found)) : std::string_view();
}

}  // namespace

void LoadTranslations()
{
    if (PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_CZECH)
        return;
    const std::string_view ts = Resource(L"TRANSLATION_CS");
    if (!ts.empty())
        Catalog() = TranslationCatalog::FromTs(ts);
}

std::string Tr(const char* context, const char* source)
{
    return Catalog() ? Catalog()->translate(context, source) : std::string(source);
}

std::wstring TrW(const char* context, const char* source)
{
    return Widen(Tr(context, source));
}

std::wstring CaptionOf(const char* context, const FormControl& control)
{
    return control.textTranslated ? TrW(context, control.text) : Widen(control.text);
}

}  // namespace win32
