// SPDX-License-Identifier: GPL-3.0-or-later
#include "presenters/CommandLineTexts.h"

#include "presenters/SourceMarker.h"

namespace presenters {

namespace texts {
// Chooses the English source text for a command line error by its problem code, then has Say put
// it in the user's language with the error's arguments. The texts are only marked at their place
// in the switches, since QT_TRANSLATE_NOOP leaves the literal as it is; translation waits until a
// wording function is called with a Translate. The context "CommandLine" has to be the same in the
// markers and in the SourceText given to Say, because translations are filed under it.
const SourceText kNotANumberToDial{"CommandLine", QT_TRANSLATE_NOOP("CommandLine", "Not a number to dial: %1")};
}  // namespace texts

namespace {

const char* DialCommandSource(dialer::DialProblem problem)
{
    using dialer::DialProblem;
    switch (problem) {
    case DialProblem::MissingValue: return QT_TRANSLATE_NOOP("CommandLine", "%1 needs a value");
    case DialProblem::UnknownOption: return QT_TRANSLATE_NOOP("CommandLine", "Unknown option: %1");
    case DialProblem::BadDelay:
        return QT_TRANSLATE_NOOP("CommandLine",
                                 "The delay is a whole number from 15 to 25 (tens of milliseconds), not %1");
    // This text takes two arguments, so the error's args must hold what cannot be dialled first
    // and its position second.
    case DialProblem::CannotDial:
        return QT_TRANSLATE_NOOP("CommandLine", "Cannot dial \"%1\", character %2 of the sequence");
    case DialProblem::NothingToDial: return QT_TRANSLATE_NOOP("CommandLine", "The sequence has no tone to dial");
    case DialProblem::SequenceTooLong:
        return QT_TRANSLATE_NOOP("CommandLine", "The sequence is longer than %1 characters");
    case DialProblem::SendAndWav: return QT_TRANSLATE_NOOP("CommandLine", "Give --send or --wav, not both");
    case DialProblem::DelayAlone: return QT_TRANSLATE_NOOP("CommandLine", "--delay goes with --send or --wav");
    case DialProblem::ExtraArgument: return QT_TRANSLATE_NOOP("CommandLine", "Unexpected argument: %1");
    case DialProblem::MissingSequence: return QT_TRANSLATE_NOOP("CommandLine", "--wav needs a FILE and a SEQUENCE");
    case DialProblem::ListDevicesAlone:
        return QT_TRANSLATE_NOOP("CommandLine", "--list-devices goes alone, without --send, --wav or --delay");
    }
    // The switch has no default, so a compiler can warn of an enumerator left out. A value without
    // a case ends here and is worded as an empty string.
    return nullptr;
}

const char* PttSource(radio::PttProblem problem)
{
    switch (problem) {
    case radio::PttProblem::BadKeying:
        // The two literals join into one source text, so the space ending the first is needed. The
        // English text is also the key of its translations: changing a character here means
        // updating them too.
        return QT_TRANSLATE_NOOP("CommandLine", "Not a way to key the radio: %1 (give rigctld:HOST:PORT, "
                                                "hamlib:MODEL:PORT, rts:PORT, dtr:PORT, cm108:DEVICE[:GPIO] or none)");
    case radio::PttProblem::BadLeadIn:
        return QT_TRANSLATE_NOOP("CommandLine", "The lead-in is a whole number from 0 to 2000 (ms), not %1");
    case radio::PttProblem::BadTail:
        return QT_TRANSLATE_NOOP("CommandLine", "The tail is a whole number from 0 to 2000 (ms), not %1");
    case radio::PttProblem::BadTimeOut:
        return QT_TRANSLATE_NOOP("CommandLine", "The transmit time-out is a whole number from 1 to 600 (s), not %1");
    case radio::PttProblem::PttAlone:
        return QT_TRANSLATE_NOOP("CommandLine", "The radio is keyed only with --send or the window");
    }
    return nullptr;
}

}  // namespace

std::string DialCommandWording(const dialer::DialCommandError& error, const Translate& translate)
{
    const char* source = DialCommandSource(error.problem);
    // The null check comes before the SourceText is built, so Say is called only with a real
    // source.
    return source == nullptr ? std::string() : Say(translate, {"CommandLine", source}, error.args);
}

std::string PttWording(const radio::PttError& error, const Translate& translate)
{
    const char* source = PttSource(error.problem);
    return source == nullptr ? std::string() : Say(translate, {"CommandLine", source}, error.args);
}

}  // namespace presenters
