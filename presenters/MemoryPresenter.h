// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Memory dialog's logic for both windows: it lists the phone book's names
// in the one order (NameOrder) with the first selected, adds and edits
// through the item editor, deletes after asking and selects the name that
// took the deleted one's place, and keeps the number of a picked entry. A
// failure is thrown for the face's error guard; Edit or a pick without a
// selected name fails with "List index out of bounds", as the old list did.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "phonebook/PhoneBook.h"
#include "presenters/MemoryView.h"
#include "presenters/Translate.h"

namespace presenters {

class MemoryPresenter {
public:
    // whileWaiting keeps the windows drawn while a store waits for another one.
    MemoryPresenter(MemoryView& view, Translate translate, std::function<void()> whileWaiting = {});

    // The memory file; phonebook::LocateMemoryFile() unless set before the first use.
    void setMemoryFile(phonebook::MemoryFileLocation location);

    // The dialog is shown: no pick yet, the names listed afresh.
    void shown();
    // Lists the names afresh in their order and selects the first.
    void relist();
    void add();
    void edit();
    // Nothing selected: nothing to delete.
    void remove();
    // Keeps the selected entry's number as the pick and closes with OK.
    void pick();
    // Whether a name is shown selected (Enter picks only then).
    bool hasSelection() const;

    // The number of the entry picked since the dialog was last shown (the
    // stored bytes; empty for an entry without a number).
    const std::string& pickedNumber() const { return picked_; }
    // The listed names, in their order, as stored and as shown.
    const std::vector<phonebook::StoredText>& names() const { return names_; }

private:
    const phonebook::PhoneBook& book();
    const phonebook::StoredText& selectedName() const;
    void tell(const std::optional<platform::UserMessage>& notice);

    MemoryView& view_;
    Translate translate_;
    std::function<void()> whileWaiting_;
    std::optional<phonebook::PhoneBook> book_;
    std::vector<phonebook::StoredText> names_;
    std::string picked_;
};

}  // namespace presenters
