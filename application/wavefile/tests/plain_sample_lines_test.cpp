#include "wavefile/plain_sample_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "wave_fixture.h"
#include "wavefile/wave_reader.h"

namespace korvan::wavefile {
namespace {

using testing::ExampleHeader;

// Lines in a buffer as the reader's line source hands them over: whole lines,
// then bytes that may be loaded but are not part of them.
struct Taken {
    std::size_t lines = 0;
    std::size_t bytes = 0;
    std::vector<std::int32_t> a, b;
    std::int32_t spare = -1;
};

template <int Columns>
Taken take(const std::string& lines, const std::string& after = "") {
    std::string buffer = lines + after + std::string(16, '9');
    Taken t;
    t.a.assign(8, -1);
    t.b.assign(8, -1);
    const char* p = buffer.data();
    t.lines = readPlainSampleLines<Columns>(p, buffer.data() + lines.size(), 1, 6,
                                            {t.a.data(), t.b.data(), &t.spare});
    t.bytes = static_cast<std::size_t>(p - buffer.data());
    return t;
}

TEST(PlainSampleLines, TakesEveryFormOfOneToThreeDigitsWithEitherLineEnd) {
    // Every x86-64 machine we build for has SSSE3; on one without it these
    // tests of the fast path fail loudly instead of passing without looking.
    ASSERT_TRUE(plainSampleLinesInVectors()) << "this processor lacks SSSE3";
    const char* const numbers[] = {"7", "42", "255", "0", "09", "000"};
    for (const char* end : {"\r\n", "\n"})
        for (const char* a : numbers)
            for (const char* b : numbers)
                for (const char* c : numbers) {
                    const std::string three = std::string(a) + "," + b + "," + c + end;
                    const Taken t3 = take<3>(three + "1,2,3" + end);
                    ASSERT_EQ(t3.lines, 2u) << three;
                    EXPECT_EQ(t3.a[1], std::stoi(a)) << three;
                    EXPECT_EQ(t3.b[1], std::stoi(b)) << three;
                    EXPECT_EQ(t3.a[2], 1) << three;
                    EXPECT_EQ(t3.spare, 3) << three;
                    const std::string two = std::string(a) + "," + c + end;
                    const Taken t2 = take<2>(two);
                    ASSERT_EQ(t2.lines, 1u) << two;
                    EXPECT_EQ(t2.bytes, two.size()) << two;
                    EXPECT_EQ(t2.b[1], std::stoi(c)) << two;
                    EXPECT_EQ(t2.spare, -1) << two;
                }
}

TEST(PlainSampleLines, LeavesEveryOtherLineToTheGeneralRules) {
    // Every x86-64 machine we build for has SSSE3; on one without it these
    // tests of the fast path fail loudly instead of passing without looking.
    ASSERT_TRUE(plainSampleLinesInVectors()) << "this processor lacks SSSE3";
    const struct {
        const char* what;
        const char* line;
    } cases[] = {
        {"four digits", "1000,1,1\r\n"},
        {"a sign", "-3,1,1\r\n"},
        {"a blank", " 9,1,1\r\n"},
        {"a fraction", "1.5,1,1\r\n"},
        {"an exponent", "1E2,1,1\r\n"},
        {"an empty field", "1,,1\r\n"},
        {"a semicolon", "1;2,3\r\n"},
        {"two fields", "1,2\r\n"},
        {"four fields", "1,2,3,4\r\n"},
        {"CR CR LF", "1,2,3\r\r\n"},
        {"a bare CR", "1,2,3\r1,2,3\n"},
        {"a letter", "1a,0,0\r\n"},
        {"a byte above ASCII", "1,2,\xb9\r\n"},
    };
    for (const auto& c : cases) {
        const Taken t = take<3>(c.line);
        EXPECT_EQ(t.lines, 0u) << c.what;
        EXPECT_EQ(t.bytes, 0u) << c.what;
        EXPECT_EQ(t.a[1], -1) << c.what;
    }
}

TEST(PlainSampleLines, StopsAtTheEndOfTheLinesAndAtTheLastIndex) {
    // Every x86-64 machine we build for has SSSE3; on one without it these
    // tests of the fast path fail loudly instead of passing without looking.
    ASSERT_TRUE(plainSampleLinesInVectors()) << "this processor lacks SSSE3";
    // The bytes after the lines look like more lines; they are not taken.
    std::string lines;
    for (int i = 0; i < 3; ++i) lines += "5,6,7\r\n";
    EXPECT_EQ(take<3>(lines, "8,8,8\r\n").lines, 3u);
    for (int i = 0; i < 5; ++i) lines += "5,6,7\r\n";
    const Taken t = take<3>(lines);
    EXPECT_EQ(t.lines, 6u);
    EXPECT_EQ(t.bytes, 6 * 7u);
    EXPECT_EQ(t.a[7], -1);
}

// The whole reader on lines of every shape in a seeded random order: the
// vector steps and the general rules hand over to each other at every kind of
// line, and the values are those of the text.
TEST(PlainSampleLines, MixedFilesReadAsTheirText) {
    struct Number {
        const char* text;
        std::int32_t value;
    };
    const Number numbers[] = {{"0", 0},    {"7", 7},       {"42", 42}, {"255", 255},
                              {"099", 99}, {"1000", 1000}, {"-3", -3}, {" 9", 9},
                              {"2.5", 2},  {"1E2", 100},   {"+5", 5},  {"0.5", 0},
                              {"31", 31},  {"118", 118},   {"12", 12}, {"200", 200}};
    std::mt19937 random(20261214);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(numbers) - 1);
    for (const int columns : {2, 3})
        for (const char* lineEnd : {"\r\n", "\n"}) {
            std::string text = ExampleHeader;
            std::vector<std::int32_t> a(SampleLines + 1), b(SampleLines + 1);
            std::int32_t spare = 0;
            for (std::size_t k = 1; k <= SampleLines; ++k) {
                // Runs of one shape, as in real files, broken by others.
                const Number& x = numbers[k % 97 < 60 ? 13 : pick(random)];
                const Number& y = numbers[k % 89 < 50 ? 3 : pick(random)];
                const Number& z = numbers[k % 3 ? 0 : pick(random)];
                text += std::string(x.text) + "," + y.text;
                if (columns == 3) text += std::string(",") + z.text;
                text += lineEnd;
                a[k] = x.value;
                b[k] = y.value;
                spare = z.value;
            }
            WaveFileReader reader = WaveFileReader::fromBytes(text);
            WaveRecord r;
            ASSERT_TRUE(reader.readHeader(r.header).ok());
            const ReadResult result = reader.readSamples(SampleLines, columns, r);
            ASSERT_TRUE(result.ok()) << result.message;
            for (std::size_t k = 1; k <= SampleLines; ++k) {
                ASSERT_EQ(r.WaveA[k], a[k]) << columns << " columns, line " << k;
                ASSERT_EQ(r.WaveB[k], b[k]) << columns << " columns, line " << k;
            }
            EXPECT_EQ(r.SpareWord, columns == 3 ? spare : 0);
        }
}

}  // namespace
}  // namespace korvan::wavefile
