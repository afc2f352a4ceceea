// SPDX-License-Identifier: GPL-3.0-or-later
#include "presenters/NameOrder.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace presenters {

namespace {

// U+00C0 to U+017F, every letter a name in the phone book's Windows-1250 file
// can hold and more: its base letter ('.' for a sign), its mark ('z' none, 'y'
// one not named here; the others stand for acute, grave, breve, circumflex,
// caron, ring, diaeresis, double acute, tilde, dot, cedilla, ogonek, macron)
// and its case. Made from the Unicode decompositions; ß, æ, ø, ł, đ and the
// like count as their nearest plain letter.
constexpr char32_t kTableFirst = 0xC0;
constexpr std::string_view kBase = "aaaaaaaceeeeiiiidnooooo.ouuuuytsaaaaaaaceeeeiiiidnooooo.ouuuuyty"
                                   "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkklllllll"
                                   "lllnnnnnnnnnoooooooorrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
constexpr std::string_view kMark = "badigfzkbadgbadgzibadig.zbadgazzbadigfzkbadgbadgzibadig.zbadgazg"
                                   "mmccllaaddjjeeeezzmmccjjlleeddccjjkkddzziimmcclljzzzddkkzaakkeez"
                                   "zzzaakkeezzzmmcchhzzaakkeeaaddkkeekkeezziimmccffhhllddddgaajjeez";
constexpr std::string_view kCase = "UUUUUUUUUUUUUUUUUUUUUUU.UUUUUUUllllllllllllllllllllllll.llllllll"
                                   "UlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUllUlUlUlU"
                                   "lUlUlUlUllUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUlUUlUlUll";
static_assert(kBase.size() == 0x180 - kTableFirst && kMark.size() == kBase.size() && kCase.size() == kBase.size());

// The groups of the first level, in their order.
constexpr std::uint32_t kSign = 0, kDigit = 0x200000, kLetter = 0x300000, kOther = 0x400000;

struct Unit {
    std::uint32_t primary = 0;
    std::uint8_t mark = 0;   // 0: the plain letter
    std::uint8_t upper = 0;  // 1: a capital
    bool ignorable = false;  // counts only when all else is equal
};

std::vector<char32_t> CodePoints(std::string_view text)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        bool valid = length > 0 && i + std::size_t(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // A byte that is not UTF-8 sorts as itself, after every letter.
        out.push_back(valid ? c : 0xDC00 + b);
        i += valid ? std::size_t(length) : 1;
    }
    return out;
}

// The letter's place in the alphabet, four places for each plain letter so
// that the Czech letters of their own fit in behind their base letter.
std::uint32_t LetterWeight(char base, int czechStep = 0)
{
    return kLetter + std::uint32_t(base - 'a') * 4 + std::uint32_t(czechStep);
}

bool IsCzechOwnLetter(char32_t c)
{
    // č Č ř Ř š Š ž Ž
    return c == 0x10C || c == 0x10D || c == 0x158 || c == 0x159 || c == 0x160 || c == 0x161 || c == 0x17D || c == 0x17E;
}

std::vector<Unit> Units(std::string_view text, Collation collation)
{
    const std::vector<char32_t> cps = CodePoints(text);
    std::vector<Unit> units;
    units.reserve(cps.size());
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        Unit u;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            const char base = char(c | 0x20);
            u.upper = c <= 'Z';
            u.primary = LetterWeight(base);
            // The Czech CH, in any case, is one letter between H and I.
            if (collation == Collation::Czech && base == 'c' && i + 1 < cps.size() &&
                (cps[i + 1] == 'h' || cps[i + 1] == 'H')) {
                u.primary = LetterWeight('h', 1);
                ++i;
            }
        } else if (c >= '0' && c <= '9') {
            u.primary = kDigit + std::uint32_t(c - '0');
        } else if (c == 0xB9 || c == 0xB2 || c == 0xB3) {
            // Superscript one, two and three: their digit, marked.
            u.primary = kDigit + (c == 0xB9 ? 1 : c == 0xB2 ? 2 : 3);
            u.mark = 30;
        } else if (c == '-' || c == '\'' || c == 0xAD || c == 0x2019) {
            // A hyphen or an apostrophe joins words; it does not move a name.
            u.primary = kSign + std::uint32_t(c);
            u.ignorable = true;
        } else if (c >= kTableFirst && c < 0x180 && kBase[c - kTableFirst] != '.') {
            const std::size_t at = c - kTableFirst;
            const char base = kBase[at];
            const char mark = kMark[at];
            u.upper = kCase[at] == 'U';
            if (collation == Collation::Czech && IsCzechOwnLetter(c)) {
                u.primary = LetterWeight(base, 1);
            } else {
                u.primary = LetterWeight(base);
                u.mark = mark == 'z' ? 0 : std::uint8_t(mark - 'a' + 1);
            }
        } else if (c < 0xC0 || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c < 0x2070)) {
            // Blanks, punctuation and symbols, in their code's order.
            u.primary = kSign + std::uint32_t(c);
        } else {
            u.primary = kOther + std::uint32_t(c);
        }
        units.push_back(u);
    }
    return units;
}

// -1, 0 or 1 as the sequences of one level compare, shorter first where one
// begins the other.
template <class Get>
int CompareLevel(const std::vector<Unit>& a, const std::vector<Unit>& b, bool withIgnorables, Get get)
{
    auto ia = a.begin(), ib = b.begin();
    for (;;) {
        if (!withIgnorables) {
            while (ia != a.end() && ia->ignorable)
                ++ia;
            while (ib != b.end() && ib->ignorable)
                ++ib;
        }
        if (ia == a.end() || ib == b.end())
            return ia == a.end() ? (ib == b.end() ? 0 : -1) : 1;
        const auto va = get(*ia), vb = get(*ib);
        if (va != vb)
            return va < vb ? -1 : 1;
        ++ia;
        ++ib;
    }
}

int Compare(std::string_view a, std::string_view b, Collation collation)
{
    const std::vector<Unit> ua = Units(a, collation), ub = Units(b, collation);
    if (int c = CompareLevel(ua, ub, false, [](const Unit& u) { return u.primary; }))
        return c;
    if (int c = CompareLevel(ua, ub, false, [](const Unit& u) { return u.mark; }))
        return c;
    if (int c = CompareLevel(ua, ub, false, [](const Unit& u) { return u.upper; }))
        return c;
    if (int c = CompareLevel(ua, ub, true, [](const Unit& u) { return u.primary; }))
        return c;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

}  // namespace

Collation CollationFor(std::string_view localeName)
{
    // The language is the part before "_", "-", "." or "@".
    const std::string_view language = localeName.substr(0, localeName.find_first_of("_-.@"));
    return language == "cs" ? Collation::Czech : Collation::Neutral;
}

bool NameBefore(std::string_view a, std::string_view b, Collation collation)
{
    return Compare(a, b, collation) < 0;
}

std::vector<std::size_t> SortedOrder(const std::vector<std::string>& names, Collation collation)
{
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return NameBefore(names[x], names[y], collation); });
    return order;
}

}  // namespace presenters
