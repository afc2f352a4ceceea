// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the phone book's text encoding. The input is the bytes of
// a stored name. Whatever they are, they are shown as valid UTF-8; UTF-8 is
// shown as it is; Windows-1250 bytes store back as the same bytes, unless a
// byte the code page leaves undefined was shown as a stand-in, which is then
// refused rather than stored as another name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "phonebook/TextEncoding.h"
#include "platform/UserMessage.h"

namespace {

using phonebook::Encoding;

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "text encoding rule broken: %s\n", what);
        std::abort();
    }
}

bool HasUndefinedWindows1250Byte(std::string_view bytes)
{
    return bytes.find_first_of("\x81\x83\x88\x90\x98") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool utf8 = phonebook::IsValidUtf8(bytes);
    Check((phonebook::DetectEncoding(bytes) == Encoding::Utf8) == utf8, "detection disagrees with validity");
    const std::string shown = phonebook::ShownText(bytes);
    Check(phonebook::IsValidUtf8(shown), "shown text is not UTF-8");
    if (utf8) {
        Check(shown == bytes, "UTF-8 not shown as it is");
        Check(phonebook::StoredBytes(shown, Encoding::Utf8) == shown, "UTF-8 not stored as shown");
        // Shown text stored in an old file: refused, or read back as the same text.
        try {
            const std::string stored = phonebook::StoredBytes(shown, Encoding::Windows1250);
            if (!phonebook::IsValidUtf8(stored))
                Check(phonebook::ShownText(stored) == shown, "a stored name reads back as another");
        } catch (const platform::UserError&) {}
        return 0;
    }
    bool refused = false;
    std::string stored;
    try {
        stored = phonebook::StoredBytes(shown, Encoding::Windows1250);
    } catch (const platform::UserError&) {
        refused = true;
    }
    if (HasUndefinedWindows1250Byte(bytes))
        Check(refused, "a stand-in character was stored");
    else
        Check(!refused && stored == bytes, "Windows-1250 bytes do not store back as they were");
    return 0;
}
