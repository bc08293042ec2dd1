// Where the instrument keeps its settings and wave files: --home, the
// program's own folder in a build tree, the user's XDG folders for an
// installed copy, with the first run's default korvan.ini.

#include "services/program_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "services/program_options.h"
#include "test_support/temp_folder.h"

namespace korvan::services::testing {
namespace {

namespace fs = std::filesystem;
using test_support::readBytes;
using test_support::TempFolder;
using test_support::writeBytes;

// The default settings text of an installed layout; the copied korvan.ini is compared byte for
// byte against it.
constexpr const char* DefaultIni = "[系统设置]\n显示界面=English\n\n[Devices]\nBoard=usb\n";

// PREFIX/bin and, when `installed`, PREFIX/share/korvan/korvan.ini.
struct Prefix {
    // Builds a prefix inside a temporary folder, always with bin and with the shared default
    // settings only when installed, so one helper serves both installed and build-tree cases.
    explicit Prefix(bool installed) {
        fs::create_directories(bin());
        if (installed) {
            fs::create_directories(root.file("usr/share/korvan"));
            writeBytes(root.file("usr/share/korvan/korvan.ini"), DefaultIni);
        }
    }
    fs::path bin() const { return root.file("usr/bin"); }
    // HOME lies inside the prefix's temporary root and both XDG values are empty, so no test
    // touches the real home folder.
    UserEnvironment user() const { return {root.file("home"), "", ""}; }
    TempFolder root;
};

// Returns the permission, set-id and sticky bits, or 0 when stat fails, so a missing folder fails
// the mode comparison instead of stopping the test.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(ApplicationFolders, HomeOptionWinsElseBuildTreeUsesTheProgramsFolder) {
    Prefix installed(true);
    TempFolder elsewhere;
    std::string error;
    // A non-empty --home value is used for both settings and data, even when the program's folder
    // is an installed bin.
    const auto chosen =
        applicationFolders(elsewhere.path(), installed.bin(), installed.user(), error);
    ASSERT_TRUE(chosen) << error;
    EXPECT_EQ(chosen->settings, fs::path(elsewhere.path()));
    EXPECT_EQ(chosen->data, fs::path(elsewhere.path()));
    EXPECT_FALSE(fs::exists(installed.root.file("home"))) << "--home touches no XDG folder";

    Prefix buildTree(false);
    // With no share/korvan/korvan.ini next to it, the program's own bin folder holds both settings
    // and data, and no HOME folder is made.
    const auto own = applicationFolders("", buildTree.bin(), buildTree.user(), error);
    ASSERT_TRUE(own) << error;
    EXPECT_EQ(own->settings, buildTree.bin());
    EXPECT_EQ(own->data, buildTree.bin());
    EXPECT_FALSE(fs::exists(buildTree.root.file("home")));

    // Only a program in PREFIX/bin is an installed copy: a build folder that
    // happens to lie beside a share/korvan keeps its own folder.
    Prefix beside(true);
    // The tools folder lies next to bin rather than in PREFIX/bin, so it is not treated as
    // installed even though the shared defaults exist.
    const fs::path tools = beside.root.file("usr/tools");
    fs::create_directories(tools);
    const auto notInstalled = applicationFolders("", tools, beside.user(), error);
    ASSERT_TRUE(notInstalled) << error;
    EXPECT_EQ(notInstalled->settings, tools);
    EXPECT_FALSE(fs::exists(beside.root.file("home")));
}

TEST(ApplicationFolders, InstalledCopyPreparesTheXdgFoldersOnTheFirstRun) {
    Prefix installed(true);
    const fs::path home = installed.root.file("home");
    const struct {
        std::string configHome, dataHome;
        fs::path settings, data;
    } cases[] = {
        {"", "", home / ".config/korvan", home / ".local/share/korvan"},
        {installed.root.file("cfg"), installed.root.file("dat"), installed.root.file("cfg/korvan"),
         installed.root.file("dat/korvan")},
        // Relative values are invalid by the XDG rules and fall back to HOME.
        {"cfg", "dat", home / ".config/korvan", home / ".local/share/korvan"},
    };
    // Every case runs against the same prefix. The third case lands on the folders the first case
    // made, so it also shows that a later run succeeds on folders that already exist.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configHome);
        std::string error;
        const auto folders =
            applicationFolders("", installed.bin(), {home, c.configHome, c.dataHome}, error);
        ASSERT_TRUE(folders) << error;
        EXPECT_EQ(folders->settings, c.settings);
        EXPECT_EQ(folders->data, c.data);
        EXPECT_EQ(readBytes(c.settings / "korvan.ini"), DefaultIni);
        EXPECT_TRUE(fs::is_directory(c.data / "wave"));
        // The settings folder and the wave folder must both be private to the user, with mode
        // 0700.
        EXPECT_EQ(modeOf(c.settings), 0700u);
        EXPECT_EQ(modeOf(c.data / "wave"), 0700u);
    }
}

// An existing korvan.ini is kept byte for byte; the default is copied only where no file exists
// yet.
TEST(ApplicationFolders, AnOperatorsSettingsAreNeverReplacedByTheDefault) {
    Prefix installed(true);
    const fs::path settings = installed.root.file("home/.config/korvan");
    fs::create_directories(settings);
    writeBytes(settings / "korvan.ini", "[系统设置]\n显示界面=中文\n");
    std::string error;
    ASSERT_TRUE(applicationFolders("", installed.bin(), installed.user(), error)) << error;
    EXPECT_EQ(readBytes(settings / "korvan.ini"), "[系统设置]\n显示界面=中文\n");
}

TEST(ApplicationFolders, FoldersThatCannotBeHadAreNamed) {
    Prefix installed(true);
    // A plain file where the data folder's parent should be.
    writeBytes(installed.root.file("blocked"), "");
    // An empty or relative HOME gives the --home hint. An XDG data home that names a plain file
    // gives an error with that path followed by the system's error text.
    const struct {
        UserEnvironment user;
        std::string message;
    } cases[] = {
        {{"", "", ""}, "no home folder (HOME) for the settings and wave files; give --home DIR"},
        {{"relative", "", ""},
         "no home folder (HOME) for the settings and wave files; give --home DIR"},
        {{installed.root.file("home"), "", installed.root.file("blocked")},
         "cannot make the folder " + installed.root.file("blocked") + ": File exists"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::string error;
        // A failure is a false result with the message left in error. The options parser prints
        // this same text after the program name.
        EXPECT_FALSE(applicationFolders("", installed.bin(), c.user, error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(ApplicationFolders, TheCommandLineCarriesBothFolders) {
    Prefix installed(true);
    std::ostringstream errors;
    // Given the program's bin folder and the user environment, the parser sets home to the
    // settings folder and data to the data folder.
    const auto options = parseProgramOptions({"--control", "/tmp/c.sock"}, "korvanscan", "usage\n",
                                             {}, installed.bin(), installed.user(), errors);
    ASSERT_TRUE(options) << errors.str();
    EXPECT_EQ(options->home, fs::path(installed.root.file("home/.config/korvan")));
    EXPECT_EQ(options->data, fs::path(installed.root.file("home/.local/share/korvan")));

    // With no HOME, the folder error is written as program name, colon and message, followed by
    // the usage text.
    const auto failed =
        parseProgramOptions({}, "korvanlook", "usage\n", {}, installed.bin(), {"", "", ""}, errors);
    EXPECT_FALSE(failed);
    EXPECT_EQ(errors.str(),
              "korvanlook: no home folder (HOME) for the settings and wave files; give --home "
              "DIR\nusage\n");
}

}  // namespace
}  // namespace korvan::services::testing
