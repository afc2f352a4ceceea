// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Memory dialog's logic asks of the window that shows it: a list of
// names with one selection, the item editor, a yes/no question, a notice box
// and closing with OK. Each face's dialog implements it; tests use a fake.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace presenters {

// What the user left in the item editor (UTF-8).
struct EditedEntry {
    std::string name;
    std::string number;
};

class MemoryView {
public:
    virtual ~MemoryView() = default;

    // Shows these names (UTF-8) in this order, in place of the list before.
    virtual void showNames(const std::vector<std::string>& names) = 0;
    // Selects the row and makes it the current one.
    virtual void selectRow(std::size_t row) = 0;
    // The row shown selected; none where none is (an empty list, a selection
    // the user took away).
    virtual std::optional<std::size_t> selectedRow() const = 0;
    // The user's locale for ordering names, as the system names it
    // ("cs_CZ", "cs-CZ", "C").
    virtual std::string collationLocale() const = 0;

    // Shows the item editor filled with name and number; what the user left
    // there on OK, none on Cancel.
    virtual std::optional<EditedEntry> editEntry(const std::string& name, const std::string& number) = 0;
    // Asks the question (the Delete question); true for Yes.
    virtual bool confirm(const std::string& question) = 0;
    // Tells the user something in a box of its own.
    virtual void tell(const std::string& notice) = 0;
    // Closes the dialog with OK: an entry was picked.
    virtual void closeWithPick() = 0;
};

}  // namespace presenters
