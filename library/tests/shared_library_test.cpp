// The built libtarnixio.so and the run-time binding.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "dynamic_api.h"
#include "no_board_cases.h"

namespace tarnixio::testing {
namespace {

// Runs nm -D --defined-only on the library and keeps the third field of each line, the symbol
// name. Lines with fewer fields are dropped. If the pipe cannot be opened the set stays empty,
// which fails the comparison below.
std::set<std::string> definedDynamicSymbols(const std::string& library) {
    const std::string command = "nm -D --defined-only '" + library + "'";
    std::set<std::string> names;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address, kind, name;
        if (fields >> address >> kind >> name) names.insert(name);
    }
    ::pclose(pipe);
    return names;
}

TEST(SharedLibrary, ExportsExactlyTheFortyFiveFunctions) {
    std::set<std::string> expected;
    for (const ExportInfo& e : kExports) expected.insert(std::string(e.name));
    // Guards that the table's names are distinct, so the set compare checks each export exactly
    // once, extra or missing.
    ASSERT_EQ(expected.size(), 45u);
    EXPECT_EQ(definedDynamicSymbols(TARNIXIO_LIBRARY_PATH), expected);
}

TEST(SharedLibrary, WithoutABoardEveryExportGivesItsFailureValue) {
    ::setenv("TARNIXIO_BRIDGE", "sim:/nonexistent/korvan/board.sock", 1);
    DynamicApi api{TARNIXIO_LIBRARY_PATH};
    ASSERT_TRUE(api.available()) << api.loadError();
    for (const NoBoardCase& c : noBoardCases())
        EXPECT_EQ(c.call(api), c.expected) << exportInfo(c.id).name;
}

TEST(SharedLibrary, IsFoundBesideTheExecutableByItsPlainName) {
    // The tests are built into the same folder as the library, as korvanscan is.
    DynamicApi api;
    EXPECT_TRUE(api.available()) << api.loadError();
}

// With no library loaded, each call gives the export's table failure value rather than the case's
// expected one; setZoomRate, for one, then gives 0, not 1.
TEST(DynamicBinding, MissingLibraryGivesEveryFailureValueAndSaysWhy) {
    DynamicApi api{"libtarnixio-that-does-not-exist.so"};
    for (const NoBoardCase& c : noBoardCases())
        EXPECT_EQ(c.call(api), exportInfo(c.id).failure) << exportInfo(c.id).name;
    EXPECT_FALSE(api.available());
    EXPECT_NE(api.loadError().find("libtarnixio-that-does-not-exist.so"), std::string::npos)
        << api.loadError();
}

// Exports the partial library has are called through (40 + 2 = 42). Absent ones give their failure
// value, and the load still counts as available.
TEST(DynamicBinding, BindsByNameAndAnswersForMissingExports) {
    DynamicApi api{TARNIXIO_PARTIAL_LIBRARY_PATH};
    EXPECT_EQ(api.openhw(0), 1);
    EXPECT_EQ(api.rdzqb(40, 2), 42);
    EXPECT_EQ(api.isDsoTriged(0), -1);
    EXPECT_EQ(api.isConfig(0), 0);
    EXPECT_EQ(api.setDsoTrig(4, 2, 200, 0), 0);
    EXPECT_TRUE(api.available());
    EXPECT_TRUE(api.loadError().empty());
}

TEST(DynamicBinding, FailureValuesFollowTheResultsOfEachExport) {
    const std::set<std::string> minusOne{"rdzqb",    "isLaTriged",  "isLaStoped",
                                         "userTrig", "isDsoTriged", "isDone"};
    for (const ExportInfo& e : kExports)
        EXPECT_EQ(e.failure, minusOne.contains(std::string(e.name)) ? -1 : 0) << e.name;
}

}  // namespace
}  // namespace tarnixio::testing
