// SPDX-License-Identifier: GPL-3.0-or-later
// The one order of names both windows list: the alphabet of the user's
// language without regard to case, digits before letters, one digit at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presenters/NameOrder.h"
#include "tests/presenters/CrossFaceBook.h"

namespace {

using presenters::Collation;

std::vector<std::string> Sorted(const std::vector<std::string>& names, Collation collation)
{
    std::vector<std::string> out;
    for (const std::size_t at : presenters::SortedOrder(names, collation))
        out.push_back(names[at]);
    return out;
}

TEST(NameOrder, TheCrossFaceBookInEitherLanguage)
{
    const std::vector<std::string> book = crossface::BookNames();
    EXPECT_EQ(Sorted(book, Collation::Neutral), crossface::NeutralOrder());
    EXPECT_EQ(Sorted(book, Collation::Czech), crossface::CzechOrder());
}

TEST(NameOrder, PairsInTheirOrder)
{
    struct Row {
        const char* before;
        const char* after;
        Collation collation;
    };
    const Row rows[] = {
        {"anna", "Anna", Collation::Neutral},       // small first where only the case differs
        {"Anna", "bob", Collation::Neutral},        // case does not move a name
        {"10", "2", Collation::Neutral},            // one digit at a time
        {"9 Lives", "Adam", Collation::Neutral},    // digits before letters
        {" Zed", "Adam", Collation::Neutral},       // a blank before digits and letters
        {"Eva", "Éva", Collation::Neutral},         // the plain letter first
        {"Éva", "Evan", Collation::Neutral},        // the mark counts only after the letters
        {"coté", "côte", Collation::Neutral},       // marks compared left to right
        {"Čapek", "Cyril", Collation::Neutral},     // Č with C
        {"Cyril", "Čapek", Collation::Czech},       // Č after C
        {"Chalupa", "Cyril", Collation::Neutral},   // CH is C and H
        {"Hana", "Chalupa", Collation::Czech},      // CH after H
        {"CHALUPA", "Ivan", Collation::Czech},      // in capitals too
        {"Chalupa", "chalupa2", Collation::Czech},  // a name that begins another comes first
        {"Ůvoz", "Uzel", Collation::Czech},         // Ů is U, marked
        {"robert", "Řehoř", Collation::Czech},      // Ř after R
        {"Řehoř", "robert", Collation::Neutral},    // Ř with R
        {"Svoboda", "Šafránek", Collation::Czech},  // Š after S
        {"Zuzana", "Žák", Collation::Czech},        // Ž after Z
        {"O'Brien", "Ondra", Collation::Neutral},   // an apostrophe does not move a name
        {"Ondra-Novák", "Ostrava", Collation::Neutral},
        {"co-op", "coop", Collation::Neutral},  // ... until all else is equal
        {"Zoe", "Анна", Collation::Neutral},    // another script after the Latin letters
        {"Ann", "Anna", Collation::Neutral},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(presenters::NameBefore(row.before, row.after, row.collation)) << row.before << " < " << row.after;
        EXPECT_FALSE(presenters::NameBefore(row.after, row.before, row.collation)) << row.after << " !< " << row.before;
    }
}

TEST(NameOrder, EqualNamesKeepTheirFileOrder)
{
    const std::vector<std::string> names{"Petr", "Anna", "Petr", "Anna"};
    EXPECT_EQ(presenters::SortedOrder(names, Collation::Czech), (std::vector<std::size_t>{1, 3, 0, 2}));
    EXPECT_FALSE(presenters::NameBefore("Petr", "Petr", Collation::Neutral));
}

TEST(NameOrder, TheLanguageOfTheLocaleDecides)
{
    const std::pair<const char*, Collation> rows[] = {
        {"cs_CZ", Collation::Czech},       {"cs-CZ", Collation::Czech},   {"cs", Collation::Czech},
        {"cs_CZ.UTF-8", Collation::Czech}, {"cs@euro", Collation::Czech}, {"C", Collation::Neutral},
        {"en_US", Collation::Neutral},     {"sk-SK", Collation::Neutral}, {"csb_PL", Collation::Neutral},
        {"", Collation::Neutral},
    };
    for (const auto& [name, collation] : rows)
        EXPECT_EQ(presenters::CollationFor(name), collation) << name;
}

}  // namespace
