// SPDX-License-Identifier: GPL-3.0-or-later
// The Memory dialog's logic without a window: a fake view records what it is
// told and answers the editor and the question as scripted; the phone book is
// a real file in a fresh folder.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "phonebook/PhoneBook.h"
#include "presenters/MemoryPresenter.h"
#include "tests/presenters/CrossFaceBook.h"
#include "tests/support/TempDir.h"

namespace {

using presenters::EditedEntry;

// The user's language, visible: every text said through it is bracketed.
std::string Bracketed(const char*, const char* source)
{
    return std::string("[") + source + "]";
}

class FakeMemoryView : public presenters::MemoryView {
public:
    std::vector<std::string> listed;
    std::optional<std::size_t> selected;
    std::string locale = "C";
    // The editor's answers in turn (none: Cancel), and what it was filled with.
    std::deque<std::optional<EditedEntry>> editorAnswers;
    std::vector<EditedEntry> editorFilled;
    bool answerYes = true;
    std::vector<std::string> questions;
    std::vector<std::string> told;
    int closedWithPick = 0;

    // Drops the selection with the old list, so a row is selected afterwards only if the presenter
    // calls selectRow after showNames. A presenter that did it the other way round would fail the
    // selection checks.
    void showNames(const std::vector<std::string>& names) override
    {
        listed = names;
        selected.reset();
    }
    void selectRow(std::size_t row) override { selected = row; }
    std::optional<std::size_t> selectedRow() const override { return selected; }
    std::string collationLocale() const override { return locale; }
    std::optional<EditedEntry> editEntry(const std::string& name, const std::string& number) override
    {
        // Recorded before the answer is looked up, so a cancelled editor leaves its filling here
        // too.
        editorFilled.push_back({name, number});
        if (editorAnswers.empty())
            return std::nullopt;
        // Copied out first, because pop_front destroys the element that front() refers to.
        auto answer = editorAnswers.front();
        editorAnswers.pop_front();
        return answer;
    }
    bool confirm(const std::string& question) override
    {
        questions.push_back(question);
        return answerYes;
    }
    void tell(const std::string& notice) override { told.push_back(notice); }
    void closeWithPick() override { ++closedWithPick; }
};

class MemoryPresenterTest : public ::testing::Test {
protected:
    // The order of these members matters: path is made from dir, and presenter is given view, so
    // each must be built before the one that uses it.
    TempDir dir;
    std::string path = dir.file("Kalvoro.mem");
    FakeMemoryView view;
    presenters::MemoryPresenter presenter{view, Bracketed};

    void SetUp() override { presenter.setMemoryFile({path, {}, false}); }
    // Writes through a phone book of its own and not through the presenter, so the list in the
    // view stays as it was until the test calls presenter.shown().
    void store(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const phonebook::PhoneBook book({path, {}, false});
        for (const auto& [name, number] : entries)
            book.StoreEntry(name, number);
    }
    // Sets the row directly, as a click would, without a call to the presenter. Call it after
    // shown(), which lists anew and so clears the row. A name that is not listed leaves the
    // selection alone; of equal names the last one wins.
    void selectName(const std::string& name)
    {
        for (std::size_t i = 0; i < view.listed.size(); ++i)
            if (view.listed[i] == name)
                view.selected = i;
    }
};

TEST_F(MemoryPresenterTest, ListsInTheOneOrderOfTheUsersLanguageWithTheFirstSelected)
{
    // Written as a user's file may be: "Anna" and "anna" are two lines.
    std::string bytes = "[Memory]\r\n";
    for (const std::string& name : crossface::BookNames())
        bytes += name + "=1\r\n";
    WriteBytes(path, bytes);
    for (const auto& [locale, order] :
         {std::pair{"C", crossface::NeutralOrder()}, std::pair{"cs_CZ", crossface::CzechOrder()}}) {
        // The same presenter is shown twice with a different locale in between, so the collation
        // has to be asked for at each show; one kept from the first would list the Czech round in
        // the neutral order.
        view.locale = locale;
        presenter.shown();
        EXPECT_EQ(view.listed, order) << locale;
        EXPECT_EQ(view.selected, std::optional<std::size_t>(0)) << locale;
    }
}

TEST_F(MemoryPresenterTest, AnEmptyBookListsNothingAndSelectsNothing)
{
    presenter.shown();
    EXPECT_TRUE(view.listed.empty());
    EXPECT_FALSE(view.selected);
    EXPECT_FALSE(presenter.hasSelection());
}

TEST_F(MemoryPresenterTest, DeleteAsksThenSelectsTheNameThatTookItsPlace)
{
    struct Row {
        const char* select;
        bool yes;
        std::vector<std::string> listed;
        std::optional<std::size_t> selected;
    };
    // Sorted, the book is Anna, Karel, Petr, Zita in rows 0 to 3. Deleting Karel (1) leaves Petr
    // in row 1; deleting Zita (3) leaves three names, so row 3 is gone and 2 is selected.
    const Row rows[] = {
        {"Karel", true, {"Anna", "Petr", "Zita"}, 1},           // the next name moves up into its place
        {"Zita", true, {"Anna", "Karel", "Petr"}, 2},           // the last: the one before it
        {"Anna", false, {"Anna", "Karel", "Petr", "Zita"}, 0},  // No: nothing changes, the first is selected again
    };
    for (const Row& row : rows) {
        // Each row needs a full book again, since the one before may have deleted a name. The
        // fixture's presenter is pointed at the new file instead of being built anew.
        TempDir rowDir;
        const std::string rowPath = rowDir.file("Kalvoro.mem");
        presenter.setMemoryFile({rowPath, {}, false});
        const phonebook::PhoneBook book({rowPath, {}, false});
        for (const char* name : {"Zita", "Karel", "Anna", "Petr"})
            book.StoreEntry(name, "1");
        presenter.shown();
        // The view lives through all rows and its questions add up, while the check below expects
        // exactly one.
        view.questions.clear();
        selectName(row.select);
        view.answerYes = row.yes;
        presenter.remove();
        EXPECT_EQ(view.questions, std::vector<std::string>{"[Delete " + std::string(row.select) + "?]"});
        EXPECT_EQ(view.listed, row.listed) << row.select;
        EXPECT_EQ(view.selected, row.selected) << row.select;
    }
}

TEST_F(MemoryPresenterTest, DeletingTheOnlyNameLeavesAnEmptyListWithoutSelection)
{
    store({{"Anna", "1"}});
    presenter.shown();
    presenter.remove();
    EXPECT_TRUE(view.listed.empty());
    EXPECT_FALSE(view.selected);
    // The entry's whole line goes, with its line break, but the section's header stays although
    // nothing is left under it.
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\n");
}

TEST_F(MemoryPresenterTest, DeleteWithoutASelectionAsksNothing)
{
    store({{"Anna", "1"}});
    presenter.shown();
    // shown() has selected the first row, so having no selection must be brought about by hand.
    view.selected.reset();
    presenter.remove();
    EXPECT_TRUE(view.questions.empty());
    EXPECT_EQ(view.listed, std::vector<std::string>{"Anna"});
}

TEST_F(MemoryPresenterTest, EditOrPickWithoutASelectionFailsAsTheOldListDid)
{
    store({{"Anna", "1"}});
    presenter.shown();
    view.selected.reset();
    // Pointers to the two methods let both go through the same checks. The message is in brackets,
    // so it is a translated text although it is caught as a plain runtime_error.
    for (auto action : {&presenters::MemoryPresenter::edit, &presenters::MemoryPresenter::pick}) {
        try {
            (presenter.*action)();
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "[List index out of bounds]");
        }
    }
    // Both must fail before they reach the view: no editor was opened, the dialog was not closed
    // and no number was kept.
    EXPECT_TRUE(view.editorFilled.empty());
    EXPECT_EQ(view.closedWithPick, 0);
    EXPECT_EQ(presenter.pickedNumber(), "");
}

TEST_F(MemoryPresenterTest, APickKeepsTheNumberAndClosesAShowForgetsIt)
{
    store({{"Petr", "5550123"}, {"Anna", ""}});
    presenter.shown();
    // Anna sorts first and is selected by shown(), so Petr has to be chosen for the number to be
    // his.
    selectName("Petr");
    presenter.pick();
    EXPECT_EQ(presenter.pickedNumber(), "5550123");
    EXPECT_EQ(view.closedWithPick, 1);
    presenter.shown();
    EXPECT_EQ(presenter.pickedNumber(), "");
    // An entry without a number is picked as an empty number.
    selectName("Anna");
    presenter.pick();
    EXPECT_EQ(presenter.pickedNumber(), "");
    // An empty number looks the same as no pick at all; the second closing is what proves that the
    // pick went through.
    EXPECT_EQ(view.closedWithPick, 2);
}

TEST_F(MemoryPresenterTest, AddStoresWhatTheEditorLeftAndCancelStoresNothing)
{
    store({{"Petr", "1"}});
    presenter.shown();
    // One answer for each add() below: the first cancels, the second is stored.
    view.editorAnswers = {std::nullopt, EditedEntry{"Anna", "42"}};
    presenter.add();
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=1\r\n");
    presenter.add();
    EXPECT_EQ(view.editorFilled.back().name, "");
    // The file and the list differ in order: a new entry goes after the last line of the file,
    // while the list is sorted, so Anna is second in one and first in the other.
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=1\r\nAnna=42\r\n");
    EXPECT_EQ(view.listed, (std::vector<std::string>{"Anna", "Petr"}));
    EXPECT_EQ(view.selected, std::optional<std::size_t>(0));
}

TEST_F(MemoryPresenterTest, EditFillsTheEditorWithTheSelectedEntryAndStoresItsChange)
{
    store({{"Anna", "1"}, {"Petr", "123"}});
    presenter.shown();
    selectName("Petr");
    view.editorAnswers = {EditedEntry{"Pavel", "456"}};
    presenter.edit();
    EXPECT_EQ(view.editorFilled.back().name, "Petr");
    EXPECT_EQ(view.editorFilled.back().number, "123");
    // A new name is a new entry; the old one stays, as it always did.
    EXPECT_EQ(view.listed, (std::vector<std::string>{"Anna", "Pavel", "Petr"}));
    EXPECT_EQ(view.selected, std::optional<std::size_t>(0));  // the first again, not the edited one
    // Petr's line keeps its place and its number; Pavel is added after it.
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nAnna=1\r\nPetr=123\r\nPavel=456\r\n");
}

TEST_F(MemoryPresenterTest, AStoreThatFailsThrowsTheUsersMessageAndChangesNothing)
{
    store({{"Anna", "1"}});
    presenter.shown();
    // An entry is a line of the form name=number, so a name that itself holds an equals sign
    // cannot be stored. The presenter lets the error out to its caller, and the test checks its
    // id, not its wording.
    view.editorAnswers = {EditedEntry{"a=b", "1"}};
    try {
        presenter.add();
        ADD_FAILURE() << "no failure";
    } catch (const platform::UserError& e) {
        EXPECT_EQ(e.message().id, platform::MessageId::NameWithEqualsSign);
    }
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nAnna=1\r\n");
}

TEST_F(MemoryPresenterTest, TheFirstStoreOfAMovedBookSaysWhereItLivesOnce)
{
    std::filesystem::create_directories(PathOf(dir.file("data")));
    const std::string moved = dir.file("data/Kalvoro.mem");
    // The last field, true only in this test, marks the book as moved and brings about the notice.
    presenter.setMemoryFile({moved, {}, true});
    presenter.shown();
    view.editorAnswers = {EditedEntry{"Anna", "1"}, EditedEntry{"Petr", "2"}};
    presenter.add();
    presenter.add();
    // Two entries were stored but one notice is expected. The path stands inside the brackets
    // because it is filled in after the sentence was translated.
    EXPECT_EQ(view.told,
              std::vector<std::string>{
                  "[The program's folder cannot be written to, so the phone book is now kept here: " + moved + "]"});
}

}  // namespace
