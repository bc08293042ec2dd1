// The wave file browser and the reads behind it, on the virtual event loop:
// the list and its filter, the preview and the lines it reads, the three entry
// points of a file read and their messages, Delete and Back, and the up and
// down keys.

#include "files/wave_browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/instrument.h"
#include "core/main_screen.h"
#include "files/load_wave.h"
#include "form/file_list.h"
#include "form/message_boxes.h"
#include "form/virtual_event_loop.h"
#include "test_support/private_tmpfs.h"
#include "test_support/temp_folder.h"
#include "wavefile/wave_writer.h"

namespace korvan::app {
namespace {

namespace wf = wavefile;
namespace fs = std::filesystem;

// A shot with its launch at index 6: flat at 100 before it, 200 after.
wf::WaveRecord shot(std::int16_t method, std::int32_t range, double fault = 235.5) {
    wf::WaveRecord r;
    r.header = {method, 160, range, 118, fault, 12.5, "02-05-2010", "", false, false};
    for (std::size_t k = 1; k <= wf::SampleLines; ++k) {
        r.WaveA[k] = k < 6 ? 100 : 200;
        r.WaveB[k] = static_cast<std::int32_t>(k % 256);
    }
    r.SpareWord = 7;
    return r;
}

std::string fileText(const wf::WaveRecord& record) {
    std::string text;
    wf::appendWaveFile(text, record);
    return text;
}

// The text with sample line k (file line k + 1) replaced.
std::string withSampleLine(std::string text, std::size_t k, const std::string& line) {
    std::size_t start = 0;
    for (std::size_t n = 0; n < k; ++n) start = text.find("\r\n", start) + 2;
    const std::size_t end = text.find("\r\n", start);
    return text.replace(start, end - start, line);
}

class WaveBrowserTest : public ::testing::Test {
  protected:
    WaveBrowserTest() {
        boxes.setAutoAcknowledge(true);
        fs::create_directory(wave());
        screen("cmdLangue").setCaption("English");  // the Chinese display
        s.Method = 1;
        s.LScope = 320;
        s.sWidth = 320;
        s.FaultDistance = 12.5;
        s.TestDate = "12-01-2026";
        s.WaveA[20] = 55;
        browser.connect();
    }

    std::string wave() const { return home.path() + "/wave"; }
    void put(const std::string& name, const std::string& text) const {
        home.write("wave/" + name, text);
    }
    void put(const std::string& name, const wf::WaveRecord& record) const {
        put(name, fileText(record));
    }
    form::FileList& list() { return screen.fileList("wavefilelist"); }
    std::vector<form::MessageRecord> shown() const { return boxes.log(); }
    void english() { screen("cmdLangue").setCaption("中文"); }

    test_support::TempFolder home;
    form::VirtualEventLoop loop;
    form::MessageBoxes boxes{loop};
    MainScreen screen{loop};
    Instrument s;
    int mainDraws = 0, previewDraws = 0, sideKeysHidden = 0;
    std::vector<std::int32_t> lastPreview;
    WaveFileLoader loader{s,
                          screen,
                          loop,
                          boxes,
                          {.DrawMain = [this] { ++mainDraws; },
                           .TodayText = [] { return std::string("12-14-2026"); }}};
    WaveBrowser browser{s,
                        screen,
                        loop,
                        loader,
                        home.path(),
                        {.DrawPreview =
                             [this](form::Surface&, Instrument::Wave& p) {
                                 ++previewDraws;
                                 lastPreview = p;
                             },
                         .ShowUpDownKeys = {},
                         .HideSideKeys = [this] { ++sideKeysHidden; }},
                        [](const std::string&) {}};
};

TEST_F(WaveBrowserTest, ListsTheMethodsFilesByNameInAnyLetterCase) {
    put("b.sim", shot(2, 640));
    put("A.SIM", shot(2, 640));
    put("c.Sim", shot(2, 640));
    put("d.TDR", shot(1, 640));
    put("e.pcm", shot(3, 640));
    fs::create_directory(wave() + "/f.SIM");
    s.Method = 2;
    browser.OpenWaveBrowser();
    EXPECT_EQ(list().entries(), (std::vector<std::string>{"A.SIM", "b.sim", "c.Sim"}));
    EXPECT_EQ(s.FileCount, 3);
    EXPECT_EQ(list().listIndex(), 0);
    EXPECT_EQ(s.datafilename, wave() + "/A.SIM");
    EXPECT_EQ(previewDraws, 1) << "selecting the first entry previews it";
    EXPECT_TRUE(screen("wavefilelist").visible());
    EXPECT_TRUE(screen("picPreview").visible());
    EXPECT_TRUE(screen("cmdSelect", 20).visible());
    EXPECT_FALSE(screen("cmdSelect", 5).visible());
    EXPECT_TRUE(shown().empty());
}

TEST_F(WaveBrowserTest, PreviewReadsOnlyTheLinesOfTheRange) {
    // Range 640, velocity 160, 12.5 ns: 1280 sample lines. A fault after them
    // goes unnoticed; one among them is reported.
    const std::string text = fileText(shot(1, 640));
    put("a.tdr", withSampleLine(text, 1281, "x,y,z"));
    put("b.tdr", withSampleLine(text, 1280, "x,y,z"));
    // Previews a.tdr, then reads it whole: damaged. The read error moves the
    // selection on to b.tdr, whose preview fails.
    browser.OpenWaveBrowser();
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].text, "数据文件已损坏或格式不对,请删除");
    EXPECT_EQ(shown()[1].text, "数据文件已损坏或格式不对,请删除");
    EXPECT_EQ(list().listIndex(), 1);
    EXPECT_EQ(previewDraws, 1);
    // The preview aligned its own trace (launch at 6 moves to 11) and wave B
    // over the lines read; wave B beyond them keeps the kept values.
    EXPECT_EQ(lastPreview[10], 100);
    EXPECT_EQ(lastPreview[11], 200);
    EXPECT_EQ(lastPreview[1281], 0);
    // The browser stays up after the opening read's message: its menu keeps
    // its list and its help panel.
    EXPECT_TRUE(screen("wavefilelist").visible());
    EXPECT_TRUE(screen("showmessage").visible());
    EXPECT_TRUE(screen("cmdSelect", 20).visible());
}

TEST_F(WaveBrowserTest, PreviewOfALongRangeReadsTheWholeFileInsteadOfFailing) {
    put("long.tdr", shot(1, 50000));
    browser.OpenWaveBrowser();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(previewDraws, 1);
    EXPECT_EQ(lastPreview[65535], 200);
}

// A file listed under the live method whose header names another method:
// the preview, the opening read, OK and a double click each refuse it with
// the method message, and nothing of it reaches the live state.
TEST_F(WaveBrowserTest, AFileOfAnotherMethodIsRefusedOnEveryPathAndNothingOfItIsRead) {
    struct Case {
        const char* what;
        std::int16_t method;
        bool doubleClick;
        bool english;
        const char* message;
        const char* title;
    };
    const Case cases[] = {
        {"method 2, OK", 2, false, false, " 数据文件已损坏或格式不对", "打开文件出错1"},
        {"method 3, double click", 3, true, false, " 数据文件已损坏或格式不对", "打开文件出错1"},
        {"method 4, OK, English", 4, false, true, " Data File Err.", "Open File Err."},
        {"method 4, double click, English", 4, true, true, " 数据文件已损坏或格式不对",
         "打开文件出错1"},
    };
    s.Velocity = 172;
    s.SpareWord = 3;
    screen("lblcablelength").setCaption("320");
    const Instrument::Wave liveA = s.WaveA, liveB = s.WaveB;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.english) english();
        put("other.tdr", shot(c.method, 640, 99));
        // Nothing selected, so that the opening selects, and so previews, it.
        list().setListIndex(-1);
        const std::size_t before = shown().size();
        browser.OpenWaveBrowser();
        // The preview's message, then the opening read's, in the display language.
        ASSERT_EQ(shown().size(), before + 2);
        for (std::size_t m = before; m < before + 2; ++m) {
            EXPECT_EQ(shown()[m].text, c.english ? " Data File Err." : " 数据文件已损坏或格式不对");
            EXPECT_EQ(shown()[m].title, c.english ? "Open File Err." : "打开文件出错1");
        }
        EXPECT_EQ(previewDraws, 0);
        EXPECT_EQ(s.LScope, 320) << "the preview took the range";
        EXPECT_EQ(s.WaveB, liveB) << "the preview took wave B";
        if (c.doubleClick)
            browser.wavefilelist_DblClick();
        else
            browser.ConfirmWaveBrowser();
        ASSERT_EQ(shown().size(), before + 3);
        EXPECT_EQ(shown().back().text, c.message);
        EXPECT_EQ(shown().back().title, c.title);
        EXPECT_EQ(s.Method, 1);
        EXPECT_EQ(s.Velocity, 172);
        EXPECT_EQ(s.LScope, 320);
        EXPECT_EQ(s.FaultDistance, 12.5);
        EXPECT_EQ(s.TestDate, "12-01-2026");
        EXPECT_EQ(s.SpareWord, 3);
        EXPECT_EQ(s.WaveA, liveA);
        EXPECT_EQ(s.WaveB, liveB);
        EXPECT_EQ(screen("lblcablelength").caption(), "320");
        EXPECT_FALSE(screen("wavefilelist").visible());
        EXPECT_TRUE(screen("cmdSelect", 5).visible());
        screen("cmdLangue").setCaption("English");
    }
}

TEST_F(WaveBrowserTest, DeleteThenBackDeletesNothingAndDeleteThenOkDeletesTheSelected) {
    put("a.tdr", shot(1, 640));
    put("b.tdr", shot(1, 640));
    browser.OpenWaveBrowser();
    list().setListIndex(1);
    browser.DeleteFile();
    EXPECT_EQ(screen("cmdSelect", 19).caption(), "取消");
    browser.BrowserBack();
    EXPECT_EQ(screen("cmdSelect", 19).caption(), "返回");
    EXPECT_TRUE(fs::exists(wave() + "/b.tdr"));
    EXPECT_TRUE(screen("wavefilelist").visible()) << "the browser stays up";
    EXPECT_EQ(sideKeysHidden, 0);

    // OK after the cancelled deletion opens the selected file; nothing goes.
    browser.ConfirmWaveBrowser();
    EXPECT_TRUE(fs::exists(wave() + "/b.tdr"));
    EXPECT_EQ(list().entries(), (std::vector<std::string>{"a.tdr", "b.tdr"}));
    EXPECT_EQ(s.datafilename, wave() + "/b.tdr");
    EXPECT_TRUE(s.FileLoaded);
    EXPECT_FALSE(screen("wavefilelist").visible());

    // Delete, then OK: the selected file goes, the browser stays up, and
    // button 19 leaves again.
    browser.OpenWaveBrowser();
    list().setListIndex(1);
    browser.DeleteFile();
    browser.ConfirmWaveBrowser();
    EXPECT_FALSE(fs::exists(wave() + "/b.tdr"));
    EXPECT_TRUE(fs::exists(wave() + "/a.tdr"));
    EXPECT_EQ(list().entries(), std::vector<std::string>{"a.tdr"});
    EXPECT_EQ(list().listIndex(), 0);
    EXPECT_TRUE(screen("wavefilelist").visible());
    EXPECT_EQ(screen("cmdSelect", 19).caption(), "返回");
    EXPECT_FALSE(s.DeletePending);

    // Deleting the last file leaves an empty list with nothing selected.
    browser.DeleteFile();
    browser.wavefilelist_DblClick();
    EXPECT_TRUE(list().entries().empty());
    EXPECT_EQ(list().listIndex(), -1);

    browser.BrowserBack();
    EXPECT_FALSE(screen("wavefilelist").visible());
    EXPECT_TRUE(screen("cmdSelect", 13).visible());
    EXPECT_FALSE(screen("cmdSelect", 19).visible());
    EXPECT_EQ(sideKeysHidden, 1);
}

// A folder the system will not change: the message, and the file stays listed.
TEST_F(WaveBrowserTest, AFailedDeleteSaysSoAndKeepsTheFile) {
    const std::string answer = test_support::onSmallTmpfs(wave(), "size=4m", [&]() -> std::string {
        put("a.tdr", shot(1, 640));
        if (!test_support::remountReadOnly(wave())) return "remount failed";
        browser.OpenWaveBrowser();
        browser.DeleteFile();
        browser.ConfirmWaveBrowser();
        if (shown().size() != 1) return std::to_string(shown().size()) + " messages";
        if (shown()[0].text != "文件删除失败!") return "message " + shown()[0].text;
        if (shown()[0].title != "KORVAN200") return "title " + shown()[0].title;
        if (!fs::exists(wave() + "/a.tdr")) return "the file went";
        if (list().entries() != std::vector<std::string>{"a.tdr"}) return "the list changed";
        if (!screen("wavefilelist").visible()) return "the browser closed";
        if (s.DeletePending) return "the deletion is still pending";
        return "";
    });
    EXPECT_EQ(answer, "");
}

TEST_F(WaveBrowserTest, DeletionRemovesOnlyAListedFileStillThere) {
    put("a.tdr", shot(1, 640));
    browser.OpenWaveBrowser();
    // The entry became a folder after it was listed: it is not removed.
    fs::remove(wave() + "/a.tdr");
    fs::create_directory(wave() + "/a.tdr");
    browser.DeleteFile();
    browser.ConfirmWaveBrowser();
    EXPECT_TRUE(fs::is_directory(wave() + "/a.tdr"));
}

TEST(WaveFileNames, OnlyPlainNamesMayBeDeleted) {
    for (const char* bad : {"", ".", "..", "../x.tdr", "a/b.tdr", "/etc/passwd"})
        EXPECT_FALSE(isPlainFileName(bad)) << bad;
    EXPECT_FALSE(isPlainFileName(std::string("a\0b.tdr", 7)));
    EXPECT_TRUE(isPlainFileName("wave2010-02-05 14时08分09秒A7.tdr"));
    EXPECT_TRUE(isPlainFileName("..a.tdr"));
}

// What the operator sets up and sees, as Back must bring it back.
struct LiveView {
    std::int16_t Method, Gain, RangeIndex, WaveBShown, WaveBOffset, OverlayShift, SpareWord;
    std::uint8_t PulseCode;
    std::int32_t LScope, sWidth, TrigDelay, T1, T2;
    double Velocity, SampleInterval, FaultDistance;
    std::string TestDate, SpareText;
    bool SpareFlag;
    Instrument::Wave WaveA, WaveB;
    bool operator==(const LiveView&) const = default;
};

LiveView liveView(const Instrument& s) {
    return {s.Method,        s.Gain,      s.RangeIndex, s.WaveBShown, s.WaveBOffset,
            s.OverlayShift,  s.SpareWord, s.PulseCode,  s.LScope,     s.sWidth,
            s.TrigDelay,     s.T1,        s.T2,         s.Velocity,   s.SampleInterval,
            s.FaultDistance, s.TestDate,  s.SpareText,  s.SpareFlag,  s.WaveA,
            s.WaveB};
}

// Back after looking at two files: every value live when the browser opened,
// wave A sample for sample, and the labels that show them.
TEST_F(WaveBrowserTest, BackBringsBackEverythingLiveWhenTheBrowserOpened) {
    put("a.tdr", shot(1, 5000, 700.25));
    put("b.tdr", shot(1, 640, 35.57));
    s.Velocity = 172;
    s.Gain = 5;
    s.RangeIndex = 4;
    s.PulseCode = 3;
    s.SampleInterval = 6.25;
    s.WaveBShown = FlagTrue;
    s.T1 = 40;
    s.T2 = 300;
    s.TrigDelay = 7;
    s.WaveBOffset = 8;
    s.OverlayShift = 3;
    s.SpareText = "live";
    s.SpareFlag = true;
    s.SpareWord = 9;
    for (std::size_t k = 0; k < Instrument::WaveLength; ++k) {
        s.WaveA[k] = static_cast<std::int32_t>(k * 7 % 1000);
        s.WaveB[k] = static_cast<std::int32_t>(k * 3 % 500);
    }
    const LiveView live = liveView(s);

    browser.OpenWaveBrowser();
    list().setListIndex(1);
    EXPECT_EQ(screen("lbldefault").caption(), "35.5");
    EXPECT_EQ(screen("lblcablelength").caption(), "640");
    list().setListIndex(0);
    ASSERT_EQ(previewDraws, 3);
    browser.BrowserBack();

    EXPECT_TRUE(liveView(s) == live);
    EXPECT_EQ(s.WaveA, live.WaveA);
    EXPECT_EQ(s.T1, 40);
    EXPECT_EQ(s.T2, 300);
    EXPECT_EQ(s.TrigDelay, 7);
    EXPECT_EQ(s.SpareText, "live");
    EXPECT_EQ(s.Velocity, 172);
    EXPECT_EQ(screen("lblcablelength").caption(), "320");
    EXPECT_EQ(screen("lbldefault").caption(), "12.5");
    EXPECT_EQ(screen("lblwavespeed").caption(), "172");
    EXPECT_EQ(screen.surface("picmain").scaleWidth(), 320);
    EXPECT_EQ(sideKeysHidden, 1);
    EXPECT_TRUE(shown().empty());
}

// A second press of the browser's button inside it opens it afresh, but Back
// still brings back what was live before the first.
TEST_F(WaveBrowserTest, ASecondOpeningInsideTheBrowserKeepsNothingNew) {
    put("a.tdr", shot(1, 640, 35.57));
    put("b.tdr", shot(1, 5000, 700.25));
    browser.OpenWaveBrowser();
    list().setListIndex(1);
    ASSERT_EQ(s.LScope, 5000);
    browser.OpenWaveBrowser();
    EXPECT_EQ(list().listIndex(), 0);
    browser.BrowserBack();
    EXPECT_EQ(s.LScope, 320);
    EXPECT_EQ(s.FaultDistance, 12.5);
    EXPECT_EQ(s.WaveA[20], 55);
    EXPECT_EQ(screen("lblcablelength").caption(), "320");
    // Once left, the next opening keeps the live state anew.
    s.LScope = 1000;
    browser.OpenWaveBrowser();
    browser.BrowserBack();
    EXPECT_EQ(s.LScope, 1000);
}

TEST_F(WaveBrowserTest, AnEmptyFolderShowsAnEmptyListAndOkLeaves) {
    browser.OpenWaveBrowser();
    EXPECT_TRUE(list().entries().empty());
    EXPECT_EQ(s.FileCount, 0);
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(browser.SelectNext());
    EXPECT_FALSE(browser.SelectPrevious());
    browser.ConfirmWaveBrowser();
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(screen("wavefilelist").visible());
    EXPECT_FALSE(screen("showmessage").visible());
    EXPECT_TRUE(screen("cmdSelect", 5).visible());
    EXPECT_EQ(mainDraws, 0);
}

// With no file listed, Delete has nothing to take: OK leaves the browser as
// it does without Delete.
TEST_F(WaveBrowserTest, DeleteInAnEmptyFolderTakesNothingAndOkLeaves) {
    browser.OpenWaveBrowser();
    browser.DeleteFile();
    browser.ConfirmWaveBrowser();
    EXPECT_FALSE(s.DeletePending);
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(screen("wavefilelist").visible());
    EXPECT_TRUE(screen("cmdSelect", 5).visible());
}

TEST_F(WaveBrowserTest, OkOpensTheFileAlignedRoundedAndDrawn) {
    put("a.tdr", shot(1, 640, 235.57));
    browser.OpenWaveBrowser();
    browser.ConfirmWaveBrowser();
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(s.FileLoaded);
    EXPECT_EQ(mainDraws, 1);
    EXPECT_EQ(s.FaultDistance, 235);
    EXPECT_EQ(screen("lbldefault").caption(), "235");
    EXPECT_EQ(screen("lbltestdate").caption(), "02-05-2010");
    EXPECT_EQ(screen("lblwavespeed").caption(), "160");
    // The launch at 6 moves to 11; the ten samples before it take sample 2.
    EXPECT_EQ(s.WaveA[10], 100);
    EXPECT_EQ(s.WaveA[11], 200);
    EXPECT_EQ(s.SpareWord, 7);
    EXPECT_FALSE(screen("wavefilelist").visible());
    EXPECT_TRUE(screen("cmdSelect", 13).visible());
}

TEST_F(WaveBrowserTest, PulseCurrentFilesAreNotShifted) {
    s.Method = 3;
    put("a.pcm", shot(3, 640));
    browser.OpenWaveBrowser();
    browser.ConfirmWaveBrowser();
    EXPECT_EQ(s.WaveA[5], 100);
    EXPECT_EQ(s.WaveA[6], 200);
}

TEST_F(WaveBrowserTest, AStoredRangeOf50Becomes400OnOpeningAnd200AtTheOpeningRead) {
    wf::WaveRecord r = shot(1, 50);
    r.header.Velocity = 120;
    put("a.tdr", r);
    browser.OpenWaveBrowser();
    EXPECT_EQ(s.LScope, 200);
    EXPECT_EQ(s.sWidth, 400);
    EXPECT_EQ(screen("lblcablelength").caption(), "200");
    browser.ConfirmWaveBrowser();
    EXPECT_EQ(s.LScope, 400);
    EXPECT_EQ(s.sWidth, 800);
    EXPECT_EQ(screen.surface("picmain").scaleWidth(), 800);
    EXPECT_EQ(screen("lblcablelength").caption(), "400");
}

// 100 m is the shortest range a file keeps; one metre less takes the range
// of the path that reads it: 200 m at the opening read, 400 m for the preview
// and on OK.
TEST_F(WaveBrowserTest, AStoredRangeOf100IsKeptAndOf99Replaced) {
    const struct {
        std::int32_t stored, opening, preview, ok;
    } cases[] = {{99, 200, 400, 400}, {100, 100, 100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        put("a.tdr", shot(1, c.stored));
        browser.OpenWaveBrowser();
        EXPECT_EQ(s.LScope, c.opening);
        browser.PreviewWaveFile();
        EXPECT_EQ(s.LScope, c.preview);
        EXPECT_EQ(screen("lblcablelength").caption(), std::to_string(c.preview));
        browser.ConfirmWaveBrowser();
        EXPECT_EQ(s.LScope, c.ok);
        EXPECT_EQ(screen("lblcablelength").caption(), std::to_string(c.ok));
        EXPECT_TRUE(shown().empty());
    }
}

// A file of two columns (without the spare word) opens like one of three.
TEST_F(WaveBrowserTest, AFileOfTwoColumnsOpens) {
    const std::string three = fileText(shot(1, 640));
    std::string two;
    std::size_t start = three.find("\r\n") + 2;
    two = three.substr(0, start);
    while (start < three.size()) {
        const std::size_t end = three.find("\r\n", start);
        const std::string line = three.substr(start, end - start);
        two += line.substr(0, line.rfind(',')) + "\r\n";
        start = end + 2;
    }
    put("a.tdr", two);
    browser.OpenWaveBrowser();
    EXPECT_EQ(s.FileColumns, 2);
    browser.ConfirmWaveBrowser();
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(s.FileLoaded);
    EXPECT_EQ(mainDraws, 1);
    EXPECT_EQ(s.WaveA[10], 100);
    EXPECT_EQ(s.WaveA[11], 200);
}

TEST_F(WaveBrowserTest, AFileOf625NanosecondSamplesIsShownOverItsWholeRange) {
    // Range 1000 m at 160 m/us: 1000 samples at 12.5 ns, 2000 at 6.25 ns.
    wf::WaveRecord r = shot(1, 1000);
    r.header.SampleInterval = 6.25;
    put("a.tdr", r);
    browser.OpenWaveBrowser();
    EXPECT_EQ(s.sWidth, 2000) << "the opening read";
    EXPECT_EQ(previewDraws, 1);
    EXPECT_EQ(screen.surface("picPreview").scaleWidth(), 2000);
    browser.ConfirmWaveBrowser();
    EXPECT_EQ(s.sWidth, 2000);
    EXPECT_EQ(screen.surface("picmain").scaleWidth(), 2000);
    EXPECT_EQ(screen.surface("pic").scaleWidth(), 2000);
    EXPECT_EQ(mainDraws, 1);
}

TEST_F(WaveBrowserTest, AFileWithoutASampleIntervalIsDamagedLikeOneWithoutAVelocity) {
    wf::WaveRecord r = shot(1, 1000);
    r.header.SampleInterval = 0;
    put("a.tdr", r);
    browser.OpenWaveBrowser();
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(shown().back().text, "数据文件已损坏或格式不对,请删除");
    EXPECT_EQ(previewDraws, 0);
    // OK takes the read-error path: the kept measurement comes back.
    browser.ConfirmWaveBrowser();
    EXPECT_EQ(shown().back().text, "数据文件已损坏或格式不对,请删除.");
    EXPECT_EQ(s.SampleInterval, 12.5);
    EXPECT_EQ(s.LScope, 320);
    EXPECT_EQ(s.sWidth, 320);
    EXPECT_EQ(screen.surface("picmain").scaleWidth(), 320);
}

TEST(FaultDistanceRounding, WholeMetresAbove100OneDecimalBelow) {
    struct Case {
        double stored, shown;
    };
    for (const Case c :
         {Case{235.57, 235}, {35.57, 35.5}, {-3, 0}, {0, 0}, {100, 100}, {100.9, 100}, {0.05, 0}})
        EXPECT_EQ(roundedFaultDistance(c.stored), c.shown) << c.stored;
}

TEST(FileVelocityText, AtLeastTwoDigitsHalvesAwayFromZero) {
    EXPECT_EQ(fileVelocityText(160), "160");
    EXPECT_EQ(fileVelocityText(0), "160");
    EXPECT_EQ(fileVelocityText(5), "05");
    EXPECT_EQ(fileVelocityText(163.5), "164");
    EXPECT_EQ(fileVelocityText(-5), "-05");
    EXPECT_EQ(fileVelocityText(-163.5), "-164");
}

// A damaged file through each entry point: the message, its title, and the
// state left behind.
TEST_F(WaveBrowserTest, DamagedFilesShowTheMessagesOfTheirEntryPoint) {
    const std::string good = fileText(shot(1, 640));
    std::string fourColumns = withSampleLine(good, 1, "1,2,3,4");
    std::string methodFive = good;
    methodFive[0] = '5';
    const std::string shortFile = good.substr(0, good.size() / 2);
    struct Case {
        const char* what;
        std::string text;
        bool english;
        bool doubleClick;
        const char* message;
        const char* title;
    };
    const std::vector<Case> cases{
        {"columns, OK", fourColumns, false, false, "数据文件出错", "KORVAN200"},
        {"columns, OK, English", fourColumns, true, false, "Data File Err.", "KORVAN200"},
        {"columns, double click, English", fourColumns, true, true, "数据文件出错", "KORVAN200"},
        {"method, OK", methodFive, false, false, " 数据文件已损坏或格式不对", "打开文件出错1"},
        {"method, OK, English", methodFive, true, false, " Data File Err.", "Open File Err."},
        {"method, double click", methodFive, true, true, " 数据文件已损坏或格式不对",
         "打开文件出错1"},
        {"short, OK", shortFile, false, false, "数据文件已损坏或格式不对,请删除.", "KORVAN200"},
        {"short, OK, English", shortFile, true, false, "Pleease delete error file!", "KORVAN200"},
        {"short, double click", shortFile, true, true, "数据文件已损坏或格式不对,请删除.",
         "KORVAN200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.english) english();
        put("a.tdr", c.text);
        browser.OpenWaveBrowser();
        const std::size_t before = shown().size();
        if (c.doubleClick)
            browser.wavefilelist_DblClick();
        else
            browser.ConfirmWaveBrowser();
        ASSERT_EQ(shown().size(), before + 1);
        EXPECT_EQ(shown().back().text, c.message);
        EXPECT_EQ(shown().back().title, c.title);
        EXPECT_FALSE(screen("wavefilelist").visible());
        EXPECT_TRUE(screen("cmdSelect", 5).visible()) << "the main menu is back";
        if (c.doubleClick) {
            EXPECT_EQ(screen("cmdSelect", 19).caption(), "返回");
        }
        EXPECT_FALSE(screen("showmessage").visible()) << "the help panel over the main menu";
        // A file refused for its columns or method code leaves the live
        // measurement as it was kept.
        EXPECT_EQ(s.Method, 1);
        if (c.text != shortFile) {
            EXPECT_EQ(s.LScope, 320);
        }
        screen("cmdLangue").setCaption("English");
    }
}

TEST_F(WaveBrowserTest, OpeningReadReportsAFileOfFourColumnsAtOnce) {
    english();
    put("a.tdr", withSampleLine(fileText(shot(1, 640)), 1, "1,2,3,4"));
    browser.OpenWaveBrowser();
    ASSERT_EQ(shown().size(), 2u) << "the preview's, then the opening read's";
    EXPECT_EQ(shown()[0].text, "Data File Err.");
    EXPECT_EQ(shown()[1].text, "Data File Err.");
    EXPECT_EQ(s.LScope, 320) << "nothing was read";
}

TEST_F(WaveBrowserTest, UpAndDownKeysStopAtTheEndsAndStartFromNothing) {
    for (const char* name : {"a.tdr", "b.tdr", "c.tdr"}) put(name, shot(1, 640));
    list().setPattern("*.TDR");
    list().setPath(wave());
    ASSERT_EQ(list().listIndex(), -1);
    EXPECT_FALSE(browser.SelectPrevious()) << "nothing selected: up does nothing";
    EXPECT_EQ(list().listIndex(), -1);
    EXPECT_TRUE(browser.SelectNext()) << "down selects the first entry";
    EXPECT_EQ(list().listIndex(), 0);
    EXPECT_EQ(previewDraws, 1) << "a change of selection previews";
    EXPECT_FALSE(browser.SelectPrevious());
    EXPECT_TRUE(browser.SelectNext());
    EXPECT_TRUE(browser.SelectNext());
    EXPECT_EQ(list().listIndex(), 2);
    EXPECT_FALSE(browser.SelectNext());
    EXPECT_EQ(list().listIndex(), 2);
    EXPECT_EQ(previewDraws, 3);
    EXPECT_TRUE(browser.SelectPrevious());
    EXPECT_EQ(list().listIndex(), 1);
}

TEST_F(WaveBrowserTest, TheListIgnoresTapsWhileExporting) {
    put("a.tdr", shot(1, 640));
    list().setPattern("*.TDR");
    list().setPath(wave());
    s.ExportMode = true;
    list().setListIndex(0);
    list().doubleClick();
    EXPECT_EQ(previewDraws, 0);
    EXPECT_EQ(mainDraws, 0);
    EXPECT_FALSE(s.FileLoaded);
}

}  // namespace
}  // namespace korvan::app
