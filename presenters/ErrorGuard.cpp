// SPDX-License-Identifier: GPL-3.0-or-later
#include "presenters/ErrorGuard.h"

#include "platform/UserMessage.h"
#include "presenters/Texts.h"

namespace presenters {

// Words a caught failure and shows it through the face's callback. The failure is rethrown to
// learn its type, with UserError caught before std::exception, its base, which would otherwise
// take it and show the untranslated what() text.
std::string ErrorText(std::exception_ptr failure, const Translate& translate)
{
    try {
        std::rethrow_exception(failure);
    } catch (const platform::UserError& e) {
        return Wording(e.message(), translate);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return Say(translate, texts::kUnknownFailure);
    }
}

void ErrorGuard::show(std::exception_ptr failure) const
{
    const std::string text = ErrorText(failure, translate_);
    // The box itself must not throw past the toolkit either.
    try {
        if (show_)
            show_(text);
    } catch (...) {}
}

}  // namespace presenters
