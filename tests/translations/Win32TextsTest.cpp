// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows windows read the same translation files as the Qt windows: each
// text they ask for (Tr/TrW with a Qt context and an English source) has a
// finished Czech translation, and the catalogue reads .ts files as Qt's tools
// write them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "win32/FormControl.h"
#include "win32/TranslationCatalog.h"
#include "win32/form/UfrmEdit.h"
#include "win32/form/UfrmMain.h"
#include "win32/form/UfrmMem.h"

namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Win32Texts, EveryTextTheWindowsAskForIsTranslatedToCzech)
{
    const auto catalog = win32::TranslationCatalog::FromTs(ReadAll(KALVORO_SOURCE_DIR "/translations/kalvoro_cs.ts"));
    ASSERT_GT(catalog.size(), 30u);
    // A call with its source as one literal or as adjacent ones.
    const std::regex call(R"re(TrW?\(\s*"([^"]+)",\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\))re");
    const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    int asked = 0;
    for (const auto& file : std::filesystem::directory_iterator(KALVORO_SOURCE_DIR "/win32")) {
        if (file.path().extension() != ".cpp")
            continue;
        const std::string text = ReadAll(file.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
            std::string source;
            const std::string literals = (*it)[2];
            for (auto part = std::sregex_iterator(literals.begin(), literals.end(), literal);
                 part != std::sregex_iterator(); ++part)
                source += (*part)[1];
            source = std::regex_replace(source, std::regex(R"(\\n)"), "\n");
            source = std::regex_replace(source, std::regex(R"(\\(.))"), "$1");
            EXPECT_TRUE(catalog.has((*it)[1].str(), source))
                << file.path().filename() << ": " << (*it)[1] << " \"" << source << "\" has no Czech translation";
            ++asked;
        }
    }
    // The captions, titles, hints and the Memory dialog's button names, read
    // from the window definitions (the headers the Windows build generates).
    struct Form {
        const char* context;
        const win32::FormControl* controls;
        std::size_t count;
        bool namesShown;  // the accessible names are the buttons' texts
    };
    const Form forms[] = {
        {win32::form::UfrmMain::kContext, win32::form::UfrmMain::kAll, std::size(win32::form::UfrmMain::kAll), false},
        {win32::form::UfrmMem::kContext, win32::form::UfrmMem::kAll, std::size(win32::form::UfrmMem::kAll), true},
        {win32::form::UfrmEdit::kContext, win32::form::UfrmEdit::kAll, std::size(win32::form::UfrmEdit::kAll), false},
    };
    for (const Form& form : forms) {
        for (std::size_t i = 0; i < form.count; ++i) {
            const win32::FormControl& c = form.controls[i];
            for (const char* text : {c.textTranslated ? c.text : "", c.hint, form.namesShown ? c.accessibleName : ""}) {
                if (*text == '\0')
                    continue;
                EXPECT_TRUE(catalog.has(form.context, text))
                    << form.context << "." << c.name << ": \"" << text << "\" has no Czech translation";
                ++asked;
            }
        }
    }
    EXPECT_GT(asked, 20) << "the windows' texts were not found in win32/*.cpp and forms/*.ui";
}

// The texts the core words for both faces (marked for Qt's extractor in
// presenters/), which the Windows face looks up in the same catalogue.
TEST(Win32Texts, EveryTextTheCoreSaysIsTranslatedToCzech)
{
    const auto catalog = win32::TranslationCatalog::FromTs(ReadAll(KALVORO_SOURCE_DIR "/translations/kalvoro_cs.ts"));
    const std::regex mark(R"re(QT_TRANSLATE_NOOP\(\s*"([^"]+)",\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\))re");
    const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re");
    int asked = 0;
    for (const auto& file : std::filesystem::directory_iterator(KALVORO_SOURCE_DIR "/presenters")) {
        if (file.path().extension() != ".cpp")
            continue;
        const std::string text = ReadAll(file.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), mark); it != std::sregex_iterator(); ++it) {
            // Adjacent literals are one text.
            std::string source;
            const std::string literals = (*it)[2];
            for (auto l = std::sregex_iterator(literals.begin(), literals.end(), literal); l != std::sregex_iterator();
                 ++l)
                source += (*l)[1];
            source = std::regex_replace(source, std::regex(R"(\\(.))"), "$1");
            EXPECT_TRUE(catalog.has((*it)[1].str(), source))
                << file.path().filename() << ": " << (*it)[1] << " \"" << source << "\" has no Czech translation";
            ++asked;
        }
    }
    EXPECT_GT(asked, 15) << "the core's texts were not found in presenters/*.cpp";
}

TEST(Win32Texts, CatalogueReadsTheTsFormat)
{
    const char* ts = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs">
<context>
    <name>TfrmMem</name>
    <message>
        <source>Delete %1?</source>
        <translation>Smazat %1?</translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="x.cpp" line="3"/>
        <source>Name &quot;=&quot; &amp; &lt;more&gt;</source>
        <translation>Jméno &quot;=&quot; &amp; &lt;víc&gt;</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Delete %1?</source>
        <translation type="unfinished">Rozpracováno</translation>
    </message>
</context>
</TS>
)";
    const auto catalog = win32::TranslationCatalog::FromTs(ts);
    EXPECT_EQ(catalog.translate("TfrmMem", "Delete %1?"), "Smazat %1?");
    EXPECT_EQ(catalog.translate("TfrmMem", "Name \"=\" & <more>"), "Jméno \"=\" & <víc>");
    // Unfinished translations and other contexts give the English source.
    EXPECT_EQ(catalog.translate("TfrmMem", "Add"), "Add");
    EXPECT_EQ(catalog.translate("Messages", "Delete %1?"), "Delete %1?");
    EXPECT_EQ(catalog.translate("TfrmEdit", "Delete %1?"), "Delete %1?");
    EXPECT_EQ(catalog.size(), 2u);
}

}  // namespace
