/*
 * Runs the korvanwave command line through testing::run and checks each answer's stdout, stderr
 * and exit status for info, csv, find, check, diff and usage errors. A fixture writes a synthetic
 * good wave file and a damaged one into a fresh temporary folder for every test, and keeps once
 * the stderr line every command must give for the damaged file. Tests make variants by changing
 * header fields or samples of syntheticRecord() before writing them. Status 0 means every file was
 * good, 1 that a file could not be used and 2 a usage error.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "wave_files.h"

namespace korvan::wavetool {
namespace {

using testing::run;
using testing::syntheticRecord;
using testing::writeWave;
namespace wf = wavefile;

class CommandsTest : public ::testing::Test {
  protected:
    test_support::TempFolder folder;
    std::string good = writeWave(folder, "good.tdr", syntheticRecord());
    // The whole file is one header line of three fields, so reading stops before it reaches the
    // trace baseline.
    std::string damaged = folder.write("damaged.tdr", "1,160,1000\r\n");
    // What every command says of the damaged file, on stderr.
    std::string damagedLine =
        "korvanwave: " + damaged + ": line 1: the header ends before the trace baseline\n";
};

// Counts newline characters; since each output line ends in one, this is the number of lines.
std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(CommandsTest, InfoShowsEveryHeaderFieldAsTableAndJson) {
    wf::WaveRecord record = syntheticRecord();
    // The backslash checks JSON escaping: it must come out as a doubled backslash.
    record.header.SpareText = "\xb5\xe7 x\\";
    record.header.WaveBShown = true;
    const std::string odd = writeWave(folder, "odd.tdr", record);

    const auto table = run({"info", good});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out, "file             " + good +
                             "\n"
                             "method           1 (low-voltage pulse)\n"
                             "velocity         160 m/us\n"
                             "range            1000 m\n"
                             "trace baseline   0\n"
                             "fault distance   300.0 m ± 0.5 m\n"
                             "sample interval  12.5 ns\n"
                             "test date        12-14-2026\n"
                             "spare text       \n"
                             "wave B shown     no\n"
                             "spare flag       no\n"
                             "columns          3\n"
                             "spare word       0\n");

    // The GBK bytes of the spare text are not UTF-8: JSON gets replacement
    // characters; a damaged file gets an entry with its error.
    const auto json = run({"info", "--json", odd, damaged});
    // Status 1 comes from the damaged file alone; it still gets its own entry in the array,
    // carrying the error text without the program prefix.
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(
        json.out,
        "[\n  {\"file\": \"" + odd +
            "\", \"Method\": 1, \"Velocity\": 160, \"LScope\": 1000, \"TraceBaseline\": 0, "
            "\"FaultDistance\": 300, \"FaultDistancePlusMinus\": 0.5, \"SampleInterval\": 12.5, "
            "\"TestDate\": \"12-14-2026\", \"SpareText\": \"\\ufffd\\ufffd x\\\\\", "
            "\"WaveBShown\": true, \"SpareFlag\": false, \"columns\": 3, \"SpareWord\": 0},\n"
            "  {\"file\": \"" +
            damaged + "\", \"error\": \"" + damaged +
            ": line 1: the header ends before the trace baseline\"}\n]\n");
    // The same error is written once more on stderr, this time with the "korvanwave: " prefix.
    EXPECT_EQ(json.err, damagedLine);
}

TEST_F(CommandsTest, CsvListsEverySampleWithTimeAndDistanceFromTheLaunch) {
    const auto csv = run({"csv", good});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // One header line plus one line per stored sample.
    EXPECT_EQ(lines(csv.out), wf::SampleLines + 1);
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "index,time_ns,distance_m,distance_plus_minus_m,wave_a,wave_b");
    // The launch at the start cursor's home, and the echo 300 samples later:
    // 12.5 ns and one metre a sample at 160 m/us.
    EXPECT_NE(csv.out.find("\n11,0,0,0.5,160,100\n"), std::string::npos);
    // The echo at index 311 is 300 samples after the launch at 11: 300 x 12.5 ns = 3750 ns, and
    // 3750 x 160 / 2000 = 300 m; the ± is half of that one metre a sample.
    EXPECT_NE(csv.out.find("\n311,3750,300,0.5,60,100\n"), std::string::npos);
    // Index 1 lies 10 samples before the launch, so its time and distance are negative: -125 ns
    // and -10 m.
    EXPECT_NE(csv.out.find("\n1,-125,-10,0.5,100,100\n"), std::string::npos);

    const auto bad = run({"csv", damaged});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, damagedLine);
}

TEST_F(CommandsTest, FindReportsKindAndDistancePerFile) {
    // These arguments give the open circuit at 500 m that the expected output below names.
    wf::WaveRecord open = syntheticRecord(500, +30);
    wf::WaveRecord current = syntheticRecord();
    // Method 3 is read but the automatic search is not made for it.
    current.header.Method = 3;
    wf::WaveRecord flat = syntheticRecord(0, 0);
    const std::string openFile = writeWave(folder, "open.tdr", open);
    const std::string currentFile = writeWave(folder, "current.tdr", current);
    const std::string flatFile = writeWave(folder, "flat.tdr", flat);
    const auto found = run({"find", good, openFile, currentFile, flatFile, damaged});
    // The status comes from the damaged file; "no fault found" and "no automatic search" still
    // count as good answers.
    EXPECT_EQ(found.status, 1);
    // One line per readable file, in the order given; the damaged one only on stderr.
    EXPECT_EQ(found.out, good + ": short circuit at 300.0 m ± 0.5 m\n" + openFile +
                             ": open circuit at 500.0 m ± 0.5 m\n" + currentFile +
                             ": no automatic search in this method\n" + flatFile +
                             ": no fault found\n");
    EXPECT_EQ(found.err, damagedLine);
}

TEST_F(CommandsTest, CheckTellsGoodFromBadByTheExitStatus) {
    wf::WaveRecord noVelocity = syntheticRecord();
    // A zero velocity still reads, but the file is not measurable, so check calls it bad.
    noVelocity.header.Velocity = 0;
    const std::string zero = writeWave(folder, "zero.tdr", noVelocity);

    const auto alone = run({"check", good});
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(alone.out, good + ": good\n");
    EXPECT_EQ(alone.err, "");
    const auto mixed = run({"check", good, damaged, zero});
    EXPECT_EQ(mixed.status, 1);
    // Stdout says only "bad"; the reason for each bad file goes to stderr, in the same order.
    EXPECT_EQ(mixed.out, good + ": good\n" + damaged + ": bad\n" + zero + ": bad\n");
    EXPECT_EQ(mixed.err,
              damagedLine + "korvanwave: " + zero + ": the velocity is not a positive number\n");
}

TEST_F(CommandsTest, DiffFindsTheFirstSampleWhereTheTracesPart) {
    wf::WaveRecord arc = syntheticRecord();
    // Lowering by exactly 5 counts makes the traces part at the default tolerance but not with
    // --tolerance 5, because only a difference above the tolerance counts.
    for (std::size_t k = 425; k < 440; ++k) arc.WaveA[k] -= 5;  // 400 samples after the launch
    const std::string arcFile = writeWave(folder, "arc.tdr", arc);

    const auto same = run({"diff", good, good});
    // Identical files exit with 0, and so do files that part: a difference is an answer, not a
    // failure.
    EXPECT_EQ(same.status, 0);
    EXPECT_NE(same.out.find("do not part"), std::string::npos);

    const auto parted = run({"diff", good, arcFile});
    EXPECT_EQ(parted.status, 0) << parted.err;
    // Sample 411 is 400 samples after the launch at 11, and at one metre a sample that gives 400.0
    // m.
    EXPECT_EQ(parted.out, "the traces part at sample 411: 400.0 m ± 0.5 m (at 160 m/us)\n");
    EXPECT_NE(run({"diff", "--tolerance", "5", good, arcFile}).out.find("do not part"),
              std::string::npos);

    wf::WaveRecord slower = syntheticRecord();
    // Twice the interval means sample k of one file does not match sample k of the other, so diff
    // refuses and writes nothing to stdout.
    slower.header.SampleInterval = 25;
    const auto mismatch = run({"diff", good, writeWave(folder, "slower.tdr", slower)});
    EXPECT_EQ(mismatch.status, 1);
    EXPECT_EQ(mismatch.out, "");
    EXPECT_EQ(
        mismatch.err,
        "korvanwave: the files were sampled at different intervals (12.5 ns and 25 ns): their "
        "samples do not line up\n");
    const auto unreadable = run({"diff", good, damaged});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_EQ(unreadable.out, "");
    EXPECT_EQ(unreadable.err, damagedLine);
}

TEST_F(CommandsTest, UsageErrorsExitWithTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "no command given"},
        {{"draw", good}, "unknown command draw"},
        {{"info"}, "info needs at least one file"},
        {{"info", "--xml", good}, "unknown option --xml"},
        {{"csv", good, good}, "csv takes one file"},
        {{"plot", good}, "plot needs -o OUTPUT"},
        {{"plot", good, "-o"}, "-o needs a value"},
        {{"diff", good}, "diff takes two files"},
        {{"diff", "--tolerance", "-1", good, good}, "--tolerance takes a whole number of counts"},
        {{"locate", "--a", good, "--b", good}, "locate needs --length"},
        {{"locate", "--a", good, "--b", good, "--length", "-5"},
         "--length takes the cable's length in metres, above 0"},
        {{"locate", "--a", good, "--b", good, "--length", "1km"},
         "--length takes the cable's length in metres, above 0"},
        {{"report", good, "-o", "x.pdf", "-o", "y.pdf"}, "-o is given twice"},
    };
    // Every usage error must exit with 2, leave stdout empty and follow its reason with the help
    // hint.
    for (const Case& c : cases) {
        const auto a = run(c.args);
        EXPECT_EQ(a.status, 2) << c.says;
        EXPECT_EQ(a.out, "");
        EXPECT_EQ(a.err, "korvanwave: " + std::string(c.says) + "\nTry 'korvanwave --help'.\n");
    }
    const auto help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("locate --a FILE --b FILE --length METRES"), std::string::npos);
    // --help after a command name also exits with 0.
    EXPECT_EQ(run({"find", "--help"}).status, 0);
    const auto version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 only matches at the start, so this checks the "korvanwave " prefix.
    EXPECT_EQ(version.out.rfind("korvanwave ", 0), 0u) << version.out;
    EXPECT_TRUE(version.err.empty());
    // After "--" a name that starts with a dash is a file.
    const auto dashed = run({"check", "--", "-odd.tdr"});
    // The file does not exist, so check reports it bad and stderr carries the open failure; the
    // name was not taken as an option.
    EXPECT_EQ(dashed.out, "-odd.tdr: bad\n");
    EXPECT_TRUE(dashed.err.starts_with("korvanwave: -odd.tdr: cannot open: ")) << dashed.err;
}

}  // namespace
}  // namespace korvan::wavetool
