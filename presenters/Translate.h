// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the core has a text said in the user's language without knowing the
// toolkit: each face gives its own look-up of the same catalogue (Qt's
// translate, the Windows catalogue reader), keyed by the same context and
// English source.
#include <functional>
#include <string>
#include <vector>

namespace presenters {

// The text in the user's language (UTF-8) of an English source in its context.
using Translate = std::function<std::string(const char* context, const char* source)>;

// An English source and the context it is translated in.
struct SourceText {
    const char* context;
    const char* text;
};

// The source in the user's language, each %1 to %9 replaced by that argument
// (a marker without an argument stays as it is; an argument's own text is
// never read for markers).
std::string Say(const Translate& translate, SourceText source, const std::vector<std::string>& args = {});

}  // namespace presenters
