// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one order of the phone book's names, for both windows: alphabetical
// without regard to case, in the rules of the user's language, as a Windows
// list box sorts itself. Decided here so that the two programs list the same
// book alike.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace presenters {

enum class Collation {
    // Marked letters sort with their base letter (Č with C), for every
    // language but Czech and where the locale names no language.
    Neutral,
    // The Czech alphabet: Č, Ř, Š and Ž are letters of their own after C, R,
    // S and Z, and CH is one letter after H; the other marks (á, ě, ů, ...)
    // sort with their base letter.
    Czech,
};

// The collation of a locale name as either toolkit gives it ("cs_CZ",
// "cs-CZ", "cs", "C", "en_US.UTF-8").
Collation CollationFor(std::string_view localeName);

// Whether name a (UTF-8) sorts before name b. First the letters without case
// or marks; digits come before letters and each digit counts alone ("10"
// before "2"); blanks and punctuation come before digits, and a hyphen or an
// apostrophe counts only where the names are otherwise equal. Then the marks,
// left to right (the plain letter first), then the case (small first), then
// the bytes, so no two different names are ever equal.
bool NameBefore(std::string_view a, std::string_view b, Collation collation);

// The indexes of names in their order.
std::vector<std::size_t> SortedOrder(const std::vector<std::string>& names, Collation collation);

}  // namespace presenters
