// The shared command line: --home and --control in both spellings, a
// program's flags, and every fault named before the usage.

#include "services/program_options.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "services/program_folder.h"
#include "test_support/temp_folder.h"

namespace korvan::services::testing {
namespace {

using test_support::TempFolder;

TEST(ProgramOptions, AcceptsBothSpellingsAndTheProgramsFlags) {
    TempFolder home;
    std::ostringstream errors;
    // Both spellings are accepted in a single call, "--home VALUE" and "--control=VALUE", and a
    // flag from the allowed list ends up in flags.
    const auto options =
        parseProgramOptions({"--home", home.path(), "--control=/tmp/x.sock", "--fullscreen"},
                            "korvanscan", "usage\n", {"--fullscreen"}, errors);
    ASSERT_TRUE(options) << errors.str();
    EXPECT_EQ(options->home, std::filesystem::path(home.path()));
    EXPECT_EQ(options->control, "/tmp/x.sock");
    EXPECT_EQ(options->flags, (std::set<std::string>{"--fullscreen"}));

    // With no arguments, home defaults to programFolder() and control stays empty. The shared
    // errors stream being empty shows that neither call wrote to it.
    const auto defaults = parseProgramOptions({}, "korvanlook", "usage\n", {}, errors);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->home, std::filesystem::path(programFolder()));
    EXPECT_TRUE(defaults->control.empty());
    EXPECT_TRUE(errors.str().empty());
}

// Each fault writes one line, the program name then the fault, followed by the usage text. A flag
// the program did not allow and a stray word are both reported as unknown options.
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

// --help and --version answer before anything else is looked at: a folder
// that does not exist, or options after them. Where an option's value is due
// they are that value, and an unknown option before them is still a fault.
TEST(ProgramOptions, HelpAndVersionAnswerAtOnce) {
    TempFolder home;
    // Usage and Version expect an answer with no errors, Fault expects failure naming an unknown
    // option, and Run expects an ordinary parse with no answer.
    enum class Expect { Usage, Version, Fault, Run };
    const struct {
        std::vector<std::string> args;
        Expect expect;
    } cases[] = {
        {{"--help"}, Expect::Usage},
        {{"--home=" + home.file("missing"), "--help"}, Expect::Usage},
        {{"--help", "--bogus"}, Expect::Usage},
        {{"--fullscreen", "--version", "--home"}, Expect::Version},
        {{"--bogus", "--help"}, Expect::Fault},
        {{"--help=yes"}, Expect::Fault},
        {{"--home", home.path(), "--control", "--help"}, Expect::Run},
    };
    // Only the shape of the version line is checked: program name, a space, three dot-separated
    // numbers and a newline.
    const std::regex versionLine("korvanscan [0-9]+\\.[0-9]+\\.[0-9]+\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::ostringstream errors;
        const auto options =
            parseProgramOptions(c.args, "korvanscan", "usage\n", {"--fullscreen"}, errors);
        // Fault cases cover an unknown option that comes before --help, and "--help=yes", which is
        // not taken as help and so is an unknown option.
        if (c.expect == Expect::Fault) {
            EXPECT_FALSE(options);
            EXPECT_NE(errors.str().find("unknown option"), std::string::npos) << errors.str();
            continue;
        }
        ASSERT_TRUE(options) << errors.str();
        EXPECT_TRUE(errors.str().empty()) << errors.str();
        switch (c.expect) {
            case Expect::Usage:
                // The answer to --help is exactly the usage text passed to the parser.
                EXPECT_EQ(options->answer, std::optional<std::string>("usage\n"));
                break;
            case Expect::Version:
                ASSERT_TRUE(options->answer);
                EXPECT_TRUE(std::regex_match(*options->answer, versionLine)) << *options->answer;
                break;
            // In the Run case --help is the value --control was due, so control holds "--help" and
            // no answer is set.
            default:
                EXPECT_FALSE(options->answer);
                EXPECT_EQ(options->control, "--help");
        }
    }
}

}  // namespace
}  // namespace korvan::services::testing
