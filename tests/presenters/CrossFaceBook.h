// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One phone book (Czech letters, mixed case, digits, an apostrophe and a
// hyphen) and the order each collation lists it in: the core's table test and
// both windows' list tests read the same names.
#include <string>
#include <vector>

namespace crossface {

// In file order, as stored.
inline std::vector<std::string> BookNames()
{
    return {"Zdeněk", "čapek",  "Cyril",   "chalupa", "Hana",        "Ivan", "Šimon",   "sára",
            "Řehoř",  "robert", "Žofie",   "zita",    "007 Agent",   "112",  "2 Pavel", "Anna",
            "anna",   "Ádám",   "O'Brien", "Ostrava", "Ondra-Novák", "Eva",  "Émile"};
}

// Every language but Czech: marked letters with their base letter, CH as C and H.
inline std::vector<std::string> NeutralOrder()
{
    return {"007 Agent", "112",    "2 Pavel", "Ádám",  "anna",   "Anna",    "čapek",       "chalupa",
            "Cyril",     "Émile",  "Eva",     "Hana",  "Ivan",   "O'Brien", "Ondra-Novák", "Ostrava",
            "Řehoř",     "robert", "sára",    "Šimon", "Zdeněk", "zita",    "Žofie"};
}

// Czech: Č, Ř, Š, Ž after their base letter, CH after H.
inline std::vector<std::string> CzechOrder()
{
    return {"007 Agent", "112",   "2 Pavel", "Ádám",    "anna",   "Anna",    "Cyril",       "čapek",
            "Émile",     "Eva",   "Hana",    "chalupa", "Ivan",   "O'Brien", "Ondra-Novák", "Ostrava",
            "robert",    "Řehoř", "sára",    "Šimon",   "Zdeněk", "zita",    "Žofie"};
}

}  // namespace crossface
