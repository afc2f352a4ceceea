// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonebook/TextEncoding.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/WideText.h"
#else
#include <iconv.h>

#include <cerrno>
#endif

#include <algorithm>
#include <optional>

#include "platform/UserMessage.h"

namespace phonebook {

namespace {

#ifdef _WIN32

constexpr UINT kWindows1250 = 1250;

// Windows-1250 bytes as UTF-8; a byte the code page leaves undefined becomes
// U+FFFD. Byte by byte, since a single-byte code page maps each byte alone and
// the undefined ones must not stop the rest. The system hands the undefined
// bytes (0x81, 0x83, 0x88, 0x90, 0x98) back as the C1 controls of the same
// number, which the code page never means, so those count as undefined too.
std::string DecodeWindows1250(std::string_view bytes)
{
    std::wstring wide;
    wide.reserve(bytes.size());
    for (const char byte : bytes) {
        wchar_t c = 0;
        if (::MultiByteToWideChar(kWindows1250, MB_ERR_INVALID_CHARS, &byte, 1, &c, 1) != 1 || (c >= 0x80 && c <= 0x9F))
            c = 0xFFFD;
        wide.push_back(c);
    }
    return platform::Utf8FromWide(wide);
}

// UTF-8 text as Windows-1250; nullopt when a character has no place there
// (the conversion's "best fit" stand-ins would store another name).
std::optional<std::string> EncodeWindows1250(std::string_view utf8)
{
    if (utf8.empty())
        return std::string();
    const std::wstring wide = platform::WideFromUtf8(utf8);
    if (wide.empty())
        return std::nullopt;
    const int size = static_cast<int>(wide.size());
    BOOL lost = FALSE;
    const int n =
        ::WideCharToMultiByte(kWindows1250, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &lost);
    if (n <= 0 || lost)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(kWindows1250, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), n, nullptr, &lost);
    if (lost)
        return std::nullopt;
    return bytes;
}

#else

// Converts all of `in`; nullopt when a character has no place in the target.
// With `replace`, such a byte becomes U+FFFD instead (only for decoding).
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in, bool replace)
{
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    char buffer[256];
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            if (!replace) {
                ok = false;
                break;
            }
            out.append("\xEF\xBF\xBD");
            ++inPtr;
            --inLeft;
        }
    }
    ::iconv_close(cd);
    if (!ok)
        return std::nullopt;
    return out;
}

std::string DecodeWindows1250(std::string_view bytes)
{
    if (auto text = Convert("UTF-8", "WINDOWS-1250", bytes, true))
        return *text;
    // Without the converter every byte is at least shown as something.
    return std::string(bytes.size(), '?');
}

std::optional<std::string> EncodeWindows1250(std::string_view utf8)
{
    return Convert("WINDOWS-1250", "UTF-8", utf8, false);
}

#endif

}  // namespace

bool IsValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (cc & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points past Unicode are not UTF-8.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

Encoding DetectEncoding(std::string_view fileBytes)
{
    return IsValidUtf8(fileBytes) ? Encoding::Utf8 : Encoding::Windows1250;
}

std::string ShownText(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return DecodeWindows1250(bytes);
}

std::string StoredBytes(std::string_view shown, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return std::string(shown);
    if (auto bytes = EncodeWindows1250(shown))
        return *bytes;
    throw platform::UserError(platform::MessageId::NameNotInFileEncoding);
}

Encoding NewFileEncoding()
{
#ifdef _WIN32
    return ::GetACP() == kWindows1250 ? Encoding::Windows1250 : Encoding::Utf8;
#else
    return Encoding::Utf8;
#endif
}

std::string StoredBytesInFile(std::string_view shown, std::string_view fileBytes, Encoding newFileEncoding)
{
    const bool ascii =
        std::all_of(fileBytes.begin(), fileBytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        return StoredBytes(shown, DetectEncoding(fileBytes));
    if (newFileEncoding == Encoding::Windows1250) {
        if (auto bytes = EncodeWindows1250(shown))
            return *bytes;
    }
    return std::string(shown);
}

}  // namespace phonebook
