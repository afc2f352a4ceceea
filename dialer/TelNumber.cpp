// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialer/TelNumber.h"

#include "dialer/Keypad.h"

namespace dialer {

namespace {

// Gives 0 to 15 for a hex digit in either case and -1 for anything else, so a caller must test the
// sign before combining digits.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char u = AsciiUpper(c);
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

std::optional<std::string> PercentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A "%" too near the end gets -1 for the digit that isn't there, so "%4" is refused just
        // like "%4G" and nothing is read past the text.
        const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%2B" gives 2 * 16 + 11 = 43, a "+", which TelNumber then treats like one typed plainly.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

bool IsVisualSeparator(char c)
{
    return c == '-' || c == '.' || c == '(' || c == ')' || c == ' ';
}

}  // namespace

std::optional<std::string> TelNumber(std::string_view text)
{
    if (text.size() > kMaxTelText)
        return std::nullopt;
    constexpr std::string_view scheme = "tel:";
    if (text.size() >= scheme.size()) {
        bool isScheme = true;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            isScheme = isScheme && AsciiUpper(text[i]) == AsciiUpper(scheme[i]);
        if (isScheme)
            text.remove_prefix(scheme.size());
    }
    // Parameters (";phone-context=...", ";ext=...") are split off before decoding,
    // so an encoded ";" stays a character of the number, and an invalid one.
    text = text.substr(0, text.find(';'));
    const std::optional<std::string> decoded = PercentDecoded(text);
    if (!decoded)
        return std::nullopt;

    std::string number;
    // Separators are skipped before this is cleared, so the "+" in "(+49) 30" still counts as
    // leading and the result is "4930"; in "++49" the second "+" finds no key and the whole text
    // is refused.
    bool first = true;
    for (const char c : *decoded) {
        if (IsVisualSeparator(c))
            continue;
        const bool leadingPlus = first && c == '+';
        first = false;
        if (leadingPlus)
            continue;
        // Outside text is read as key captions: "#" is the hash key, which
        // enters "+"; a "+" anywhere else is no key's caption.
        const Key* key = KeyForCaption(AsciiUpper(c));
        if (key == nullptr)
            return std::nullopt;
        number += key->display;
    }
    if (number.empty())
        return std::nullopt;
    return number;
}

std::string PrintableExcerpt(std::string_view text, std::size_t maxChars)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Tested before each character, so an escape may overshoot: 47 plain characters and a
        // control byte make 51. A text that exactly fills the limit gets no "...".
        if (out.size() >= maxChars) {
            out += "...";
            break;
        }
        // Where char is signed, bytes from 0x80 up are negative and would index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

}  // namespace dialer
