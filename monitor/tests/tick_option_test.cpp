// The test-only tick option: taken out of the command line, the rest left to
// the shared parser, and its value bounded to 1 ms .. the designed 30 s.

#include "tick_option.h"

#include <gtest/gtest.h>

#include "look_texts.h"

namespace korvan::look::testing {
namespace {

using Args = std::vector<std::string>;

// Each case gives the command line, the tick in ms that takeTickOption should return, and the
// arguments it should leave behind. Without the option the result is 30000. Both the spaced form
// and the "=" form are removed, and both bounds, 1 and 30000, are accepted.
TEST(TickOption, TakenOutOfTheCommandLine) {
    const struct {
        Args args;
        int ms;
        Args rest;
    } cases[] = {
        {{}, 30'000, {}},
        {{"--home", "/h", "--control", "/s"}, 30'000, {"--home", "/h", "--control", "/s"}},
        {{"--home", "/h", "--tick-ms", "500", "--control", "/s"},
         500,
         {"--home", "/h", "--control", "/s"}},
        {{"--tick-ms=250", "--home=/h"}, 250, {"--home=/h"}},
        {{"--tick-ms", "1"}, 1, {}},
        {{"--tick-ms=30000"}, 30'000, {}},
        // Not this option: left for the shared parser to refuse.
        {{"--tick-msx", "5"}, 30'000, {"--tick-msx", "5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // A copy, because takeTickOption removes its option from the list it is given; the error
        // text must stay empty on success.
        Args args = c.args;
        std::string error;
        EXPECT_EQ(takeTickOption(args, error), c.ms);
        EXPECT_EQ(args, c.rest);
        EXPECT_EQ(error, "");
    }
}

// Each refused value gives nullopt and a reason that quotes the raw text. A leading space, a
// trailing letter, an empty value after "=", a sign and a number far beyond the bound are all
// refused rather than trimmed or clamped.
TEST(TickOption, MissingOrBadValueIsRefusedWithTheReason) {
    const struct {
        Args args;
        const char* error;
    } cases[] = {
        {{"--home", "/h", "--tick-ms"}, "--tick-ms needs a value"},
        {{"--tick-ms", "0"}, "--tick-ms needs a whole number of ms from 1 to 30000, not \"0\""},
        {{"--tick-ms=30001"},
         "--tick-ms needs a whole number of ms from 1 to 30000, not \"30001\""},
        {{"--tick-ms", "-5"}, "--tick-ms needs a whole number of ms from 1 to 30000, not \"-5\""},
        {{"--tick-ms", "5x"}, "--tick-ms needs a whole number of ms from 1 to 30000, not \"5x\""},
        {{"--tick-ms", " 5"}, "--tick-ms needs a whole number of ms from 1 to 30000, not \" 5\""},
        {{"--tick-ms="}, "--tick-ms needs a whole number of ms from 1 to 30000, not \"\""},
        {{"--tick-ms", "99999999999"},
         "--tick-ms needs a whole number of ms from 1 to 30000, not \"99999999999\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        Args args = c.args;
        std::string error;
        EXPECT_EQ(takeTickOption(args, error), std::nullopt);
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace korvan::look::testing
