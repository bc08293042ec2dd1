// The shared command line: --home and --control in both spellings, a
// program's flags, and every fault named before the usage.

#include "services/program_options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "services/program_folder.h"
#include "test_support/temp_folder.h"

namespace korvan::services::testing {
namespace {

using test_support::TempFolder;

TEST(ProgramOptions, AcceptsBothSpellingsAndTheProgramsFlags) {
    TempFolder home;
    std::ostringstream errors;
    const auto options =
        parseProgramOptions({"--home", home.path(), "--control=/tmp/x.sock", "--fullscreen"},
                            "korvanscan", "usage\n", {"--fullscreen"}, errors);
    ASSERT_TRUE(options) << errors.str();
    EXPECT_EQ(options->home, std::filesystem::path(home.path()));
    EXPECT_EQ(options->control, "/tmp/x.sock");
    EXPECT_EQ(options->flags, (std::set<std::string>{"--fullscreen"}));

    const auto defaults = parseProgramOptions({}, "korvanlook", "usage\n", {}, errors);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->home, std::filesystem::path(programFolder()));
    EXPECT_TRUE(defaults->control.empty());
    EXPECT_TRUE(errors.str().empty());
}

TEST(ProgramOptions, FaultsAreNamedBeforeTheUsage) {
    TempFolder home;
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--fullscreen"}, "korvanlook: unknown option --fullscreen\nusage\n"},
        {{"--home"}, "korvanlook: --home needs a value\nusage\n"},
        {{"--control="}, "korvanlook: --control needs a non-empty value\nusage\n"},
        {{"--home=" + home.file("missing")},
         "korvanlook: the application folder " + home.file("missing") + " does not exist\nusage\n"},
        {{"extra"}, "korvanlook: unknown option extra\nusage\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::ostringstream errors;
        EXPECT_FALSE(parseProgramOptions(c.args, "korvanlook", "usage\n", {}, errors));
        EXPECT_EQ(errors.str(), c.message);
    }
}

}  // namespace
}  // namespace korvan::services::testing
