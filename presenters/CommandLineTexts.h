// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command line says when it cannot do what it was given, once for
// both programs: the dial command's errors (--send, --wav, --delay, --device,
// --list-devices), the keying options' and a NUMBER that is not one.
#include <string>

#include "dialer/DialCommand.h"
#include "presenters/Translate.h"
#include "radio/PttSettings.h"

namespace presenters {

// The dial command's error in the user's language, its arguments filled in.
std::string DialCommandWording(const dialer::DialCommandError& error, const Translate& translate);
// The keying options' error in the user's language, its value filled in.
std::string PttWording(const radio::PttError& error, const Translate& translate);

namespace texts {
extern const SourceText kNotANumberToDial;  // "Not a number to dial: %1", the excerpt
}  // namespace texts

}  // namespace presenters
