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
    return {"Zden\xC4\x9Bk",
            "\xC4\x8D"
            "apek",
            "Cyril",
            "chalupa",
            "Hana",
            "Ivan",
            "\xC5\xA0imon",
            "s\xC3\xA1ra",
            "\xC5\x98"
            "eho\xC5\x99",
            "robert",
            "\xC5\xBD"
            "ofie",
            "zita",
            "007 Agent",
            "112",
            "2 Pavel",
            "Anna",
            "anna",
            "\xC3\x81"
            "d\xC3\xA1m",
            "O'Brien",
            "Ostrava",
            "Ondra-Nov\xC3\xA1k",
            "Eva",
            "\xC3\x89mile"};
}

// Every language but Czech: marked letters with their base letter, CH as C and H.
inline std::vector<std::string> NeutralOrder()
{
    return {"007 Agent",
            "112",
            "2 Pavel",
            "\xC3\x81"
            "d\xC3\xA1m",
            "anna",
            "Anna",
            "\xC4\x8D"
            "apek",
            "chalupa",
            "Cyril",
            "\xC3\x89mile",
            "Eva",
            "Hana",
            "Ivan",
            "O'Brien",
            "Ondra-Nov\xC3\xA1k",
            "Ostrava",
            "\xC5\x98"
            "eho\xC5\x99",
            "robert",
            "s\xC3\xA1ra",
            "\xC5\xA0imon",
            "Zden\xC4\x9Bk",
            "zita",
            "\xC5\xBD"
            "ofie"};
}

// Czech: Č, Ř, Š, Ž after their base letter, CH after H.
inline std::vector<std::string> CzechOrder()
{
    return {"007 Agent",
            "112",
            "2 Pavel",
            "\xC3\x81"
            "d\xC3\xA1m",
            "anna",
            "Anna",
            "Cyril",
            "\xC4\x8D"
            "apek",
            "\xC3\x89mile",
            "Eva",
            "Hana",
            "chalupa",
            "Ivan",
            "O'Brien",
            "Ondra-Nov\xC3\xA1k",
            "Ostrava",
            "robert",
            "\xC5\x98"
            "eho\xC5\x99",
            "s\xC3\xA1ra",
            "\xC5\xA0imon",
            "Zden\xC4\x9Bk",
            "zita",
            "\xC5\xBD"
            "ofie"};
}

}  // namespace crossface
