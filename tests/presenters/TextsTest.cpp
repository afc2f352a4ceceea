// SPDX-License-Identifier: GPL-3.0-or-later
// The texts both faces say: each message id's English source in its context,
// the arguments filled in after translation, the sound problem's sentence.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/SoundTexts.h"
#include "presenters/Texts.h"

namespace {

using platform::MessageId;

// Puts the context before the brackets, so the expected texts also prove which context a source
// was looked up in.
std::string Bracketed(const char* context, const char* source)
{
    return std::string(context) + ":[" + source + "]";
}

TEST(Say, FillsEachMarkerWithItsArgumentAfterTranslating)
{
    struct Row {
        const char* source;
        std::vector<std::string> args;
        std::string said;
    };
    // In the first row the translator gets the marker and returns C:[Delete %1?], then Anna takes
    // the marker's place. The third row would go wrong if filled-in text were searched again for
    // markers. A percent sign without a digit, as in 100%, is plain text.
    const Row rows[] = {
        {"Delete %1?", {"Anna"}, "C:[Delete Anna?]"},
        {"%2 then %1", {"a", "b"}, "C:[b then a]"},
        {"Delete %1?", {"%2 50%"}, "C:[Delete %2 50%?]"},  // an argument's own markers stay as they are
        {"%1 and %3", {"x"}, "C:[x and %3]"},              // a marker without an argument stays
        {"100%", {}, "C:[100%]"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(presenters::Say(Bracketed, {"C", row.source}, row.args), row.said) << row.source;
    // Without a translation the English source is said.
    EXPECT_EQ(presenters::Say({}, {"C", "Delete %1?"}, {"Anna"}), "Delete Anna?");
}

TEST(Wording, EveryMessageHasOneEnglishSourceInTheMessagesContext)
{
    std::set<std::string> sources;
    // Walks the ids by number, so it relies on these two being the first and the last with no gaps
    // between. An id added outside that range would go unchecked.
    for (int id = int(MessageId::UnableToWriteTo); id <= int(MessageId::PhoneBookMovedTo); ++id) {
        const presenters::SourceText source = presenters::MessageSource(MessageId(id));
        // Has to stop the test here, since the insert below would build a string from a null
        // pointer.
        ASSERT_NE(source.text, nullptr) << id;
        EXPECT_STREQ(source.context, "Messages");
        // The insert reports false when the text is already in the set, that is, when two ids
        // share one source.
        EXPECT_TRUE(sources.insert(source.text).second) << source.text;
    }
    EXPECT_EQ(presenters::Wording({MessageId::UnableToWriteTo, {"/x/Kalvoro.mem"}}, Bracketed),
              "Messages:[Unable to write to /x/Kalvoro.mem]");
    EXPECT_EQ(presenters::Wording({MessageId::EmptyName, {}}, {}), "Unable to store an empty name");
}

TEST(SoundProblemWording, OurReasonsAreTranslatedTheSystemsAreShownAsTheyCame)
{
    namespace sound = platform::soundtexts;
    const std::string prefix = sound::kNoSoundOutput;
    // A known reason is translated by itself and then put into the translated sentence, hence the
    // brackets within brackets. An unknown reason after the prefix goes in as it is, and a problem
    // without the prefix comes back whole and untranslated.
    const std::pair<std::string, std::string> rows[] = {
        {prefix + sound::kNoServerRunning,
         "Messages:[No sound output: Messages:[no PulseAudio or PipeWire sound server is running]]"},
        {prefix + sound::kServerDoesNotAnswer,
         "Messages:[No sound output: Messages:[the sound server does not answer]]"},
        {prefix + sound::kOutputLost, "Messages:[No sound output: Messages:[the sound output was lost]]"},
        {prefix + sound::kUnknownReason, "Messages:[No sound output: Messages:[unknown reason]]"},
        {prefix + "the device's sample format is not supported",
         "Messages:[No sound output: the device's sample format is not supported]"},
        {"something else", "something else"},
    };
    for (const auto& [problem, said] : rows)
        EXPECT_EQ(presenters::SoundProblemWording(problem, Bracketed), said);
}

}  // namespace
