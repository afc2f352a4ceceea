// SPDX-License-Identifier: GPL-3.0-or-later
#include "presenters/MemoryPresenter.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "phonebook/MemoryFileLocation.h"
#include "presenters/NameOrder.h"
#include "presenters/Texts.h"

namespace presenters {

// Keeps the phone book and the view's list in step: names_ holds the stored names in the order of
// the rows shown, so a selected row is an index into it. Adding, editing and deleting change the
// book first and then call relist, which rebuilds both. The book is opened on first use, so
// setMemoryFile has to come before that to keep the default file from being located.
MemoryPresenter::MemoryPresenter(MemoryView& view, Translate translate, std::function<void()> whileWaiting)
    : view_(view), translate_(std::move(translate)), whileWaiting_(std::move(whileWaiting))
{}

void MemoryPresenter::setMemoryFile(phonebook::MemoryFileLocation location)
{
    book_.emplace(std::move(location), whileWaiting_);
}

const phonebook::PhoneBook& MemoryPresenter::book()
{
    if (!book_)
        book_.emplace(phonebook::LocateMemoryFile(), whileWaiting_);
    return *book_;
}

void MemoryPresenter::shown()
{
    picked_.clear();
    relist();
}

void MemoryPresenter::relist()
{
    std::vector<phonebook::StoredText> names = book().names();
    std::vector<std::string> shown;
    shown.reserve(names.size());
    for (const phonebook::StoredText& name : names)
        shown.push_back(name.shown);
    // Sorting yields indexes, not strings, so the shown texts and the stored names can be put in
    // the same order.
    const std::vector<std::size_t> order = SortedOrder(shown, CollationFor(view_.collationLocale()));
    names_.clear();
    std::vector<std::string> listed;
    for (const std::size_t at : order) {
        listed.push_back(shown[at]);
        // Moving is safe because order holds each index once.
        names_.push_back(std::move(names[at]));
    }
    view_.showNames(listed);
    if (!names_.empty())
        view_.selectRow(0);
}

void MemoryPresenter::add()
{
    const std::optional<EditedEntry> edited = view_.editEntry({}, {});
    if (!edited)
        return;
    tell(book().store({}, edited->name, edited->number));
    relist();
}

void MemoryPresenter::edit()
{
    // Read before the editor opens, so store gets the entry as it was along with the new name and
    // number.
    const phonebook::Entry entry = book().entry(selectedName());
    if (const std::optional<EditedEntry> edited = view_.editEntry(entry.name.shown, entry.number.shown))
        tell(book().store(entry, edited->name, edited->number));
    // Runs after Cancel too, unlike in add, so the first row is selected again.
    relist();
}

void MemoryPresenter::remove()
{
    const std::optional<std::size_t> row = view_.selectedRow();
    if (!row || *row >= names_.size())
        return;
    const phonebook::StoredText name = names_[*row];
    if (!view_.confirm(Say(translate_, texts::kDeleteQuestion, {name.shown})))
        return;
    book().remove(name);
    relist();
    // The name that took its place, or the one before it at the end.
    if (!names_.empty())
        view_.selectRow(std::min(*row, names_.size() - 1));
}

void MemoryPresenter::pick()
{
    // Set before closing, so that code run by the close can already read the pick.
    picked_ = book().entry(selectedName()).number.bytes;
    view_.closeWithPick();
}

bool MemoryPresenter::hasSelection() const
{
    const std::optional<std::size_t> row = view_.selectedRow();
    return row && *row < names_.size();
}

const phonebook::StoredText& MemoryPresenter::selectedName() const
{
    const std::optional<std::size_t> row = view_.selectedRow();
    if (!row || *row >= names_.size())
        throw std::runtime_error(Say(translate_, texts::kListIndexOutOfBounds));
    return names_[*row];
}

void MemoryPresenter::tell(const std::optional<platform::UserMessage>& notice)
{
    if (notice)
        view_.tell(Wording(*notice, translate_));
}

}  // namespace presenters
