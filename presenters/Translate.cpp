// SPDX-License-Identifier: GPL-3.0-or-later
#include "presenters/Translate.h"

namespace presenters {

// Looks the source up, or takes the English where translate is empty, then fills the markers in a
// single pass over that text. One digit is read per marker: with the argument "A" alone, "%12 %2"
// becomes "A2 %2".
std::string Say(const Translate& translate, SourceText source, const std::vector<std::string>& args)
{
    const std::string text = translate ? translate(source.context, source.text) : std::string(source.text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const std::size_t arg = std::size_t(text[i + 1] - '1');
            if (arg < args.size()) {
                out += args[arg];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace presenters
