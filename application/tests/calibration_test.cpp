// The calibration data file and LoadCalibration for every method, including
// files the format does not provide for.

#include "core/calibration.h"

#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "services/text_encoding.h"

namespace korvan::app::testing {
namespace {

// Builds count records ending in CR LF, where record i carries the numbers i, 0, i+1 and i+2.
// Methods 1, 3 and 4 read the first, third and fourth number, so records(5001) ends with 5001,
// 5002 and 5003.
std::string records(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "t," + std::to_string(i) + ",u,0,v," + std::to_string(i + 1) + ",w," +
                std::to_string(i + 2) + "\r\n";
    return text;
}

// One calibration file as a test case. name becomes the gtest name suffix, and usable says whether
// the load must stay silent.
struct FileCase {
    const char* name;
    std::optional<std::string> bytes;  // nullopt: no file
    // OutCableCoef for methods 1, 3, 4; all 0 when the file cannot be used.
    std::int16_t method1, method3, method4;
    bool usable;
};

class CalibrationFileTest : public ::testing::TestWithParam<FileCase> {};

// For each of methods 1, 3 and 4 the case starts from a fresh Instrument whose OutCableCoef is 99,
// so an unusable file passes only if LoadCalibration writes 0 itself. A usable file must log
// nothing. An unusable one must log exactly one line that names the calibration file and contains
// "0 ns".
TEST_P(CalibrationFileTest, GivesTheLastRecordOrZero) {
    const FileCase& c = GetParam();
    TempFolder home;
    if (c.bytes) home.write(CalibrationFileName, *c.bytes);
    const std::int16_t methods[] = {1, 3, 4};
    const std::int16_t expected[] = {c.method1, c.method3, c.method4};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(methods[i]);
        Instrument state;
        state.Method = methods[i];
        state.OutCableCoef = 99;  // a value from before must not survive
        std::vector<std::string> log;
        LoadCalibration(state, home.path(), [&](const std::string& l) { log.push_back(l); });
        EXPECT_EQ(state.OutCableCoef, expected[i]);
        EXPECT_EQ(log.empty(), c.usable);
        if (!c.usable) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_NE(log[0].find(CalibrationFileName), std::string::npos) << log[0];
            EXPECT_NE(log[0].find("0 ns"), std::string::npos) << log[0];
        }
    }
}

// The cases require that the last complete record wins (ThreeLines gives 9, 11, 12) and that a
// record may continue on the next line. Quoted texts may hold commas, and blanks and a leading
// plus around numbers are accepted. The full int16 range is kept and 5001 records are allowed. Any
// bad field, an incomplete final record, 5002 records or a missing file zeroes all three methods.
const FileCase fileCases[] = {
    {"OneLine", "a,12,b,34,c,56,d,78", 12, 56, 78, true},
    {"ThreeLines", "a,1,b,2,c,3,d,4\na,5,b,6,c,7,d,8\na,9,b,10,c,11,d,12\n", 9, 11, 12, true},
    {"CrlfAndTrailingBlankLines", "a,1,b,2,c,3,d,4\r\na,-5,b,6,c,-7,d,8\r\n\r\n  \r\n", -5, -7, 8,
     true},
    {"QuotedTextsWithCommas", "\"a,x\",12,\"b\",34,\"c,,\",56,\"d\",78\n", 12, 56, 78, true},
    {"RecordBrokenAcrossLines", "a,12,b,34\nc,56,d,78\n", 12, 56, 78, true},
    {"BlanksAroundFields", " a , 12 ,b,  +34,c,56 ,d,78 \n", 12, 56, 78, true},
    {"GbkTexts", *services::utf8ToGbk("零点,12,电缆,34,校正,56,数据,78\r\n"), 12, 56, 78, true},
    {"Limits", "a,-32768,b,0,c,32767,d,0\n", -32768, 32767, 0, true},
    {"AtMostRecords", records(5001), 5001, 5002, 5003, true},
    {"Missing", std::nullopt, 0, 0, 0, false},
    {"Empty", "", 0, 0, 0, false},
    {"BlankLinesOnly", "\r\n\n  \n", 0, 0, 0, false},
    {"ShortLine", "a,12,b,34,c,56,d\n", 0, 0, 0, false},
    {"ShortLastLine", "a,1,b,2,c,3,d,4\na,5,b,6\n", 0, 0, 0, false},
    {"TextWhereANumberBelongs", "a,12,b,x,c,56,d,78\n", 0, 0, 0, false},
    {"DecimalNumber", "a,12.5,b,34,c,56,d,78\n", 0, 0, 0, false},
    {"NumberBeyond16Bits", "a,40000,b,34,c,56,d,78\n", 0, 0, 0, false},
    {"Garbage", std::string("\x00\xFF\x01garbage\x7F", 11), 0, 0, 0, false},
    {"TooManyRecords", records(5002), 0, 0, 0, false},
};

// Each case is named by its name field, so names must be unique and valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Files, CalibrationFileTest, ::testing::ValuesIn(fileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A directory at the file's path cannot be read as a file: the result reports failure and carries
// no records.
TEST(CalibrationFileReadTest, UnreadablePathIsReported) {
    TempFolder home;
    std::filesystem::create_directory(home.file(CalibrationFileName));
    const CalibrationRead read = readCalibrationFile(calibrationFilePath(home.path()));
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.records.empty());
}

// Surrounding quotes are removed from texts, and each record keeps its four texts and four numbers
// in file order.
TEST(CalibrationFileReadTest, KeepsEveryRecordInOrder) {
    const CalibrationRead read = parseCalibration("\"x y\",1,b,2,c,3,d,4\ne,5,f,6,g,7,h,8\n");
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[0].text[0], "x y");
    EXPECT_EQ(read.records[1].text[3], "h");
    EXPECT_EQ(read.records[1].value, (std::array<std::int16_t, 4>{5, 6, 7, 8}));
}

// The line named is the file's own, whatever its line ends: CR LF is one
// break, and a line end inside quotes belongs to its text but still counts.
TEST(CalibrationFileReadTest, ErrorNamesTheLine) {
    const struct {
        const char* bytes;
        const char* line;
    } cases[] = {
        {"a,1,b,2,c,3,d,4\na,5,b,six,c,7,d,8\n", "line 2:"},
        {"a,1,b,2,c,3,d,4\r\na,5,b,six,c,7,d,8\r\n", "line 2:"},
        {"a,1,b,2,c,3,d,4\r\n\r\na,5,b,6,c,7,d,x\r\n", "line 3:"},
        {"a,1,b,2,c,3,d,4\ra,5,b,six,c,7,d,8\r", "line 2:"},
        {"\"two\nlines\",1,b,2,c,3,d,4\na,5,b,six,c,7,d,8\n", "line 3:"},
    };
    for (const auto& c : cases) {
        const CalibrationRead read = parseCalibration(c.bytes);
        EXPECT_EQ(read.error.rfind(c.line, 0), 0u) << c.bytes << ": " << read.error;
    }
}

// The stable-arc method takes the settings coefficient of the cable in use.
struct StableArcCase {
    // length is the OutCableLen set before loading, coefficient the OutCableCoef expected after,
    // and lengthAfter the OutCableLen expected after.
    std::int16_t length;
    float coef5, coef30, coef50;
    std::int16_t coefficient;
    std::int16_t lengthAfter;
};

class StableArcTest : public ::testing::TestWithParam<StableArcCase> {};

// Method 2 must ignore the file: both runs expect the same coefficient, taken from the settings
// float for the cable length.
TEST_P(StableArcTest, UsesTheSettingsCoefficientWithOrWithoutTheFile) {
    const StableArcCase& c = GetParam();
    for (const bool withFile : {true, false}) {
        SCOPED_TRACE(withFile ? "with file" : "without file");
        TempFolder home;
        if (withFile) home.write(CalibrationFileName, "a,12,b,34,c,56,d,78\n");
        Instrument state;
        state.Method = 2;
        state.OutCableLen = c.length;
        state.OutCable5Coef = c.coef5;
        state.OutCable30Coef = c.coef30;
        state.OutCable50Coef = c.coef50;
        LoadCalibration(state, home.path(), {});
        EXPECT_EQ(state.OutCableCoef, c.coefficient);
        EXPECT_EQ(state.OutCableLen, c.lengthAfter);
    }
}

// The cases require halves rounded to even: 41.5 gives 42, 40.5 gives 40, -7.5 gives -8, 2.5 gives
// 2 and 3.5 gives 4. A length other than 30 or 50 (7 or 0) uses the 5 m coefficient and resets the
// length to 5. A value beyond 16 bits (1e6) gives 0.
INSTANTIATE_TEST_SUITE_P(Lengths, StableArcTest,
                         ::testing::Values(StableArcCase{30, 1, 41.5f, 3, 42, 30},
                                           StableArcCase{30, 1, 40.5f, 3, 40, 30},
                                           StableArcCase{50, 1, 2, -7.5f, -8, 50},
                                           StableArcCase{5, 2.5f, 9, 9, 2, 5},
                                           StableArcCase{7, 3.5f, 9, 9, 4, 5},
                                           StableArcCase{0, 6, 9, 9, 6, 5},
                                           StableArcCase{30, 1, 1e6f, 3, 0, 30}));

// A method outside 1 to 4 leaves both the file and the current correction alone.
TEST(LoadCalibrationTest, OtherMethodsLeaveTheCorrection) {
    TempFolder home;
    home.write(CalibrationFileName, "a,12,b,34,c,56,d,78\n");
    Instrument state;
    state.Method = 5;
    state.OutCableCoef = 17;
    LoadCalibration(state, home.path(), {});
    EXPECT_EQ(state.OutCableCoef, 17);
}

class CalibrationAtStartupTest : public AppFixture {};

// The last record's first number, 23, is used, and a readable file logs nothing about calibration.
TEST_F(CalibrationAtStartupTest, StartupUsesMethodOneValue) {
    home.write(CalibrationFileName, "a,1,b,2,c,3,d,4\na,23,b,0,c,0,d,0\n");
    startApp();
    EXPECT_EQ(app->state().OutCableCoef, 23);
    EXPECT_FALSE(logged("calibration"));
}

// An unreadable file must not stop start-up. The form is shown, the correction is 0, the fault
// goes only to the log, and no extra message box appears.
TEST_F(CalibrationAtStartupTest, GarbageFileStillStartsWithNoCorrection) {
    home.write(CalibrationFileName, "this is not, a calibration file\n");
    startApp();
    EXPECT_TRUE(app->screen().form().shown());
    EXPECT_EQ(app->state().OutCableCoef, 0);
    EXPECT_TRUE(logged("calibration file"));
    EXPECT_EQ(messages().size(), 1u);  // the board message only
}

}  // namespace
}  // namespace korvan::app::testing
