// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one guard every handler of either window is entered through: a failure
// that escapes it is worded here, in the user's language, and handed to the
// face's own error box; the program goes on. So no exception ever crosses a
// toolkit's frames, and both windows say the same words.
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "presenters/Translate.h"

namespace presenters {

// Shows the worded failure (UTF-8) in the face's error box.
using ShowError = std::function<void(const std::string& message)>;

// The words for a caught failure: a UserError's message in the user's
// language, another exception's own text, or "Unknown failure".
std::string ErrorText(std::exception_ptr failure, const Translate& translate);

class ErrorGuard {
public:
    ErrorGuard(Translate translate, ShowError show) : translate_(std::move(translate)), show_(std::move(show)) {}

    // Runs f; a failure it throws is worded and shown, and the call returns.
    template <class F>
    void operator()(F&& f) const
    {
        try {
            std::forward<F>(f)();
        } catch (...) {
            show(std::current_exception());
        }
    }

private:
    void show(std::exception_ptr failure) const;

    Translate translate_;
    ShowError show_;
};

}  // namespace presenters
