// The export to the removable disk on the confirm panel: waiting for the
// disk, the folders, the copy with its progress bar, the result, cancelling
// at each wait, and disks that fail without losing anything.

#include "panel/export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "core/main_screen.h"
#include "form/virtual_event_loop.h"
#include "panel/confirm_panel.h"
#include "services/removable_disk.h"
#include "test_support/private_tmpfs.h"
#include "test_support/temp_folder.h"
#include "wavefile/fake_disk_calls.h"

namespace korvan::app {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

constexpr const char* kWaitingForDisk = "U盘没有插好？";
constexpr const char* kDiskReady = "U盘已插好！";
constexpr const char* kFinished = "波形文件导出结束";
constexpr const char* kUsbError = "USB出错-可能U盘损坏！";

// The export on a main screen and the virtual loop, from `home`/wave to the
// folder `stick` standing in for the disk. The operator's presses are
// scripted with whenShown: each waits on the virtual clock for the panel to
// reach a text, notes what the screen shows then, and presses a button.
struct ExportRig {
    ExportRig(const std::string& home, const fs::path& stick,
              wavefile::DiskCalls& calls = wavefile::systemDiskCalls())
        : waveFolder(fs::path(home) / "wave"), disk(stick), diskCalls(calls) {
        panel.connect();
        ui.picCopyFileBar.addObserver([this](form::Control& bar, form::Change change) {
            if (change == form::Change::Geometry) barWidths.push_back(bar.width());
        });
        ui.cmdSelect[MenuButton::Difference].setVisible(true);
    }

    void whenShown(const std::string& label, form::Control& button,
                   std::function<void()> note = {}) {
        loop.after(5, [this, label, &button, note] {
            if (ui.Label1.caption() == label && ui.fileoutput.visible()) {
                if (note) note();
                button.click();
            } else {
                whenShown(label, button, note);
            }
        });
    }
    void writeWave(const std::string& name, const std::string& bytes) {
        fs::create_directories(waveFolder);
        test_support::writeBytes((waveFolder / name).string(), bytes);
    }
    fs::path target() const { return disk / "wave"; }

    form::VirtualEventLoop loop;
    MainScreen screen{loop};
    MainControls& ui = screen.ui();
    std::unique_ptr<Instrument> state = std::make_unique<Instrument>();
    ConfirmPanel panel{*state, screen, loop};
    fs::path waveFolder;
    fs::path disk;
    services::FolderDisk folderDisk{disk};
    std::vector<std::string> log;
    wavefile::DiskCalls& diskCalls;
    ExportFiles exportFiles{*state,
                            screen,
                            loop,
                            panel,
                            folderDisk,
                            waveFolder.parent_path().string(),
                            [this](const std::string& l) { log.push_back(l); },
                            diskCalls};
    std::vector<int> barWidths;
};

class ExportTest : public ::testing::Test {
  protected:
    ExportTest() { fs::create_directory(stick); }
    TempFolder home;
    fs::path stick = fs::path(home.path()) / "stick";
    ExportRig rig{home.path(), stick};
};

// What the panel shows once the copy is done, before Back is pressed.
struct FinishedScreen {
    bool panelShown = false, okShown = true, barShown = true, listsShown = false;
    bool sideKeysShown = true;
    std::string backCaption;
    std::vector<std::string> diskList;
};

FinishedScreen noteFinished(MainControls& ui) {
    FinishedScreen s;
    s.panelShown = ui.fileoutput.visible();
    s.okShown = ui.fileoutputok.visible();
    s.barShown = ui.FrameCopyFileBar.visible() || ui.picCopyFileBar.visible();
    s.listsShown =
        ui.File1.visible() && ui.File2.visible() && ui.Label4.visible() && ui.Label5.visible();
    s.sideKeysShown = ui.cmdUp.visible() || ui.cmdDown.visible() || ui.cmdLeft.visible() ||
                      ui.cmdRight.visible() || ui.cmdStopLineMove.visible() || ui.cmdRun.visible();
    s.backCaption = ui.fileoutputcancel.caption();
    s.diskList = ui.File2.entries();
    return s;
}

void expectPanelClosed(ExportRig& rig) {
    MainControls& ui = rig.ui;
    EXPECT_FALSE(ui.fileoutput.visible());
    for (form::Control* c : std::vector<form::Control*>{&ui.File1, &ui.File2, &ui.Label4,
                                                        &ui.Label5, &ui.FrameCopyFileBar})
        EXPECT_FALSE(c->visible()) << c->name();
    EXPECT_FALSE(rig.state->ExportMode);
    EXPECT_TRUE(ui.fileoutputok.visible());
}

TEST_F(ExportTest, FourFilesOfEveryKindGoOverInFourEqualSteps) {
    rig.writeWave("a.TDR", "tdr bytes");
    rig.writeWave("b.sim", "sim bytes");
    rig.writeWave("c.PCM", "pcm bytes");
    rig.writeWave("notes", "any other file");
    // An earlier copy on the disk is replaced without asking.
    fs::create_directory(rig.target());
    test_support::writeBytes((rig.target() / "a.TDR").string(), "older copy");

    bool exportModeAtOk = false;
    FinishedScreen finished;
    rig.whenShown(kDiskReady, rig.ui.fileoutputok, [&] {
        exportModeAtOk = rig.state->ExportMode;
        EXPECT_TRUE(rig.ui.File1.visible());
        EXPECT_EQ(rig.ui.File1.listCount(), 4);
        EXPECT_FALSE(rig.ui.cmdSelect[MenuButton::Difference].visible());
        EXPECT_FALSE(rig.ui.pcstatus.visible());
        rig.barWidths.clear();
    });
    rig.whenShown(kFinished, rig.ui.fileoutputcancel, [&] { finished = noteFinished(rig.ui); });
    rig.exportFiles.run();

    EXPECT_TRUE(exportModeAtOk);
    // The bar is set to its full length on a light ground, then each file
    // takes a quarter of it, in red.
    EXPECT_EQ(rig.barWidths, (std::vector<int>{11385, 2846, 5692, 8539, 11385}));
    EXPECT_EQ(rig.ui.picCopyFileBar.backColor(), form::colors::Red);
    for (const char* name : {"a.TDR", "b.sim", "c.PCM", "notes"})
        EXPECT_EQ(test_support::readBytes((rig.target() / name).string()),
                  test_support::readBytes((rig.waveFolder / name).string()))
            << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(rig.target()), fs::directory_iterator{}), 4)
        << "no temporary file is left";

    EXPECT_TRUE(finished.panelShown);
    EXPECT_FALSE(finished.okShown);
    EXPECT_FALSE(finished.barShown);
    EXPECT_TRUE(finished.listsShown);
    EXPECT_FALSE(finished.sideKeysShown);
    EXPECT_EQ(finished.backCaption, "返回");
    EXPECT_EQ(finished.diskList, (std::vector<std::string>{"a.TDR", "b.sim", "c.PCM", "notes"}));
    expectPanelClosed(rig);
    // The panel's next use, a question or the next export's disk wait, has
    // its cancel button again.
    EXPECT_EQ(rig.ui.fileoutputcancel.caption(), "取消");
}

// Every question on the panel shows OK and Cancel in the display language,
// whatever the panel showed last.
TEST_F(ExportTest, EachQuestionShowsItsOwnButtonTexts) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Chinese");
        rig.ui.cmdLangue.setCaption(english ? "中文" : "English");
        rig.ui.fileoutputok.setCaption("x");
        rig.ui.fileoutputcancel.setCaption("返回");
        std::string ok, cancel;
        rig.loop.after(5, [&] {
            ok = rig.ui.fileoutputok.caption();
            cancel = rig.ui.fileoutputcancel.caption();
            rig.ui.fileoutputcancel.click();
        });
        EXPECT_EQ(rig.panel.WaitForAnswer(), PanelAnswer::Cancel);
        EXPECT_EQ(ok, english ? "OK" : "确定");
        EXPECT_EQ(cancel, english ? "Cancel" : "取消");
    }
}

TEST_F(ExportTest, AnEmptyFolderFinishesAtOnceWithTheBarFullAndLight) {
    fs::create_directory(rig.waveFolder);
    rig.ui.cmdLangue.setCaption("中文");  // the English display
    FinishedScreen finished;
    rig.whenShown("U Disk is OK！", rig.ui.fileoutputok, [&] { rig.barWidths.clear(); });
    rig.whenShown("Finish!", rig.ui.fileoutputcancel, [&] { finished = noteFinished(rig.ui); });
    rig.exportFiles.run();

    EXPECT_EQ(rig.barWidths, std::vector<int>{11385});
    EXPECT_EQ(rig.ui.picCopyFileBar.backColor(), form::colors::Cream);
    EXPECT_EQ(finished.backCaption, "Back");
    EXPECT_TRUE(fs::is_directory(rig.target()));
    EXPECT_TRUE(finished.diskList.empty());
    expectPanelClosed(rig);
}

TEST_F(ExportTest, WaitsForTheDiskUntilItIsThere) {
    fs::remove(stick);
    rig.writeWave("a.tdr", "x");
    bool waitedVisibly = false;
    rig.loop.after(3000, [&] {
        waitedVisibly = rig.ui.Label1.caption() == kWaitingForDisk && rig.ui.fileoutput.visible();
        fs::create_directory(stick);
    });
    rig.whenShown(kDiskReady, rig.ui.fileoutputok);
    rig.whenShown(kFinished, rig.ui.fileoutputcancel);
    rig.exportFiles.run();
    EXPECT_TRUE(waitedVisibly);
    EXPECT_EQ(test_support::readBytes((rig.target() / "a.tdr").string()), "x");
}

// A disk that is there from its fourth look on, noting the clock at each look.
class DiskAtFourthLook final : public services::RemovableDisk {
  public:
    DiskAtFourthLook(const form::VirtualEventLoop& loop, fs::path stick)
        : loop_(loop), stick_(std::move(stick)) {}
    std::optional<fs::path> mountedDisk() override {
        looks.push_back(loop_.nowMs());
        if (looks.size() < 4) return std::nullopt;
        return stick_;
    }
    std::vector<std::uint64_t> looks;

  private:
    const form::VirtualEventLoop& loop_;
    fs::path stick_;
};

// Each look reads the mount table: while waiting, one look every 200 ms, no
// more and no fewer.
TEST_F(ExportTest, WaitingForTheDiskLooksEvery200Ms) {
    rig.writeWave("a.tdr", "x");
    DiskAtFourthLook disk(rig.loop, stick);
    ExportFiles exportFiles{*rig.state, rig.screen, rig.loop, rig.panel, disk, home.path(), {}};
    rig.whenShown(kDiskReady, rig.ui.fileoutputcancel);
    exportFiles.run();
    ASSERT_EQ(disk.looks.size(), 4u);
    const std::uint64_t first = disk.looks[0];
    EXPECT_EQ(disk.looks,
              (std::vector<std::uint64_t>{first, first + 200, first + 400, first + 600}));
}

TEST_F(ExportTest, CancelWhileWaitingForTheDiskLeavesTheScreenAsItWas) {
    fs::remove(stick);
    rig.writeWave("a.tdr", "x");
    rig.whenShown(kWaitingForDisk, rig.ui.fileoutputcancel);
    rig.exportFiles.run();
    expectPanelClosed(rig);
    EXPECT_FALSE(rig.state->ConfirmCancelled);
    EXPECT_FALSE(fs::exists(stick));
}

TEST_F(ExportTest, CancelAtTheFoldersCopiesNothing) {
    rig.writeWave("a.tdr", "x");
    rig.whenShown(kDiskReady, rig.ui.fileoutputcancel);
    rig.exportFiles.run();
    expectPanelClosed(rig);
    EXPECT_FALSE(fs::exists(rig.target() / "a.tdr"));
}

// The error screen: the message, the lists and the bar hidden, the panel
// still up until its cancel button is pressed.
std::string checkErrorScreen(MainControls& ui) {
    if (ui.Label1.caption() != kUsbError) return "Label1: " + ui.Label1.caption();
    if (!ui.fileoutput.visible()) return "the panel closed";
    for (form::Control* c : std::vector<form::Control*>{&ui.FrameCopyFileBar, &ui.File1, &ui.File2,
                                                        &ui.Label4, &ui.Label5})
        if (c->visible()) return c->name() + " still shown";
    return "";
}

TEST_F(ExportTest, ADiskWithAFileWhereTheFolderGoesShowsTheUsbError) {
    fs::remove(stick);
    fs::create_directory(stick);
    test_support::writeBytes((stick / "wave").string(), "a file, not a folder");
    rig.writeWave("a.tdr", "x");
    rig.whenShown(kDiskReady, rig.ui.fileoutputok);
    rig.exportFiles.run();
    EXPECT_EQ(checkErrorScreen(rig.ui), "");
    EXPECT_FALSE(rig.log.empty());
    rig.ui.fileoutputcancel.click();
    expectPanelClosed(rig);
    EXPECT_EQ(test_support::readBytes((stick / "wave").string()), "a file, not a folder");
}

// An export to a small disk that fails part-way: the files copied before the
// failure stay whole on the disk, an earlier copy of the failing file stays as
// it was, the wave folder is untouched, and the error screen shows.
std::string failedExportToSmallDisk(const char* options, bool readOnly) {
    TempFolder home;
    const fs::path stick = fs::path(home.path()) / "stick";
    fs::create_directory(stick);
    return test_support::onSmallTmpfs(stick, options, [&]() -> std::string {
        ExportRig rig(home.path(), stick);
        const std::string big(400 * 1024, 'w');
        for (const char* name : {"1.tdr", "2.tdr", "3.tdr", "4.tdr"}) rig.writeWave(name, big);
        fs::create_directory(rig.target());
        test_support::writeBytes((rig.target() / "3.tdr").string(), "earlier");
        if (readOnly && !test_support::remountReadOnly(stick)) return "remount failed";
        rig.whenShown(kDiskReady, rig.ui.fileoutputok);
        rig.exportFiles.run();
        if (const std::string screen = checkErrorScreen(rig.ui); !screen.empty()) return screen;
        if (test_support::readBytes((rig.target() / "3.tdr").string()) != "earlier")
            return "the earlier copy changed";
        for (const char* name : {"1.tdr", "2.tdr", "3.tdr", "4.tdr"})
            if (test_support::readBytes((rig.waveFolder / name).string()) != big)
                return std::string("the wave file changed: ") + name;
        const std::vector<std::string> expected =
            readOnly ? std::vector<std::string>{"3.tdr"}
                     : std::vector<std::string>{"1.tdr", "2.tdr", "3.tdr"};
        std::vector<std::string> onDisk;
        for (const auto& e : fs::directory_iterator(rig.target()))
            onDisk.push_back(e.path().filename().string());
        std::sort(onDisk.begin(), onDisk.end());
        if (onDisk != expected) return "on the disk: " + std::to_string(onDisk.size()) + " files";
        for (const std::string& name : onDisk)
            if (name != "3.tdr" && test_support::readBytes((rig.target() / name).string()) != big)
                return "a copy is not whole: " + name;
        rig.ui.fileoutputcancel.click();
        return rig.ui.fileoutput.visible() ? "cancel left the panel up" : "";
    });
}

// The files and their bytes in a folder, temporary files included.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = test_support::readBytes(e.path().string());
    return files;
}

// Every copy is written, flushed, renamed over any earlier copy and its
// folder flushed; at the end the stick's two folders are flushed once more.
// Each of those calls failing in turn stops the export with the USB error:
// the copies made before stay whole, an earlier copy not yet replaced stays as
// it was, and no temporary file is left.
TEST(ExportDiskCalls, EachCallFailingInTurnShowsTheUsbErrorAndLosesNothing) {
    const std::vector<std::string> order{
        "write temporary",   "flush temporary",   "rename temporary to 1.tdr", "flush folder wave",
        "write temporary",   "flush temporary",   "rename temporary to 2.tdr", "flush folder wave",
        "flush folder wave", "flush folder stick"};
    const std::map<std::string, std::string> before{{"2.tdr", "earlier"}},
        firstCopied{{"1.tdr", "one"}, {"2.tdr", "earlier"}},
        bothCopied{{"1.tdr", "one"}, {"2.tdr", "two"}};
    for (std::size_t failing = 0; failing <= order.size(); ++failing) {
        const bool fails = failing < order.size();
        SCOPED_TRACE(fails ? order[failing] + " (call " + std::to_string(failing) + ")"
                           : "no failure");
        TempFolder home;
        const fs::path stick = fs::path(home.path()) / "stick";
        fs::create_directory(stick);
        wavefile::FakeDiskCalls calls;
        if (fails) calls.failCall(failing, EIO);
        ExportRig rig(home.path(), stick, calls);
        rig.writeWave("1.tdr", "one");
        rig.writeWave("2.tdr", "two");
        fs::create_directory(rig.target());
        test_support::writeBytes((rig.target() / "2.tdr").string(), "earlier");
        rig.whenShown(kDiskReady, rig.ui.fileoutputok);
        // Pressed only if the export wrongly finishes, so the test cannot hang.
        rig.whenShown(kFinished, rig.ui.fileoutputcancel);
        rig.exportFiles.run();

        EXPECT_EQ(calls.calls(),
                  std::vector<std::string>(order.begin(),
                                           order.begin() + (fails ? failing + 1 : order.size())));
        EXPECT_EQ(filesIn(rig.target()), failing < 3   ? before
                                         : failing < 7 ? firstCopied
                                                       : bothCopied);
        EXPECT_EQ(filesIn(rig.waveFolder), bothCopied);
        if (!fails) {
            expectPanelClosed(rig);
            EXPECT_TRUE(rig.log.empty());
            continue;
        }
        EXPECT_EQ(checkErrorScreen(rig.ui), "");
        ASSERT_EQ(rig.log.size(), 1u);
        EXPECT_NE(rig.log[0].find("Input/output error"), std::string::npos) << rig.log[0];
        rig.ui.fileoutputcancel.click();
        expectPanelClosed(rig);
    }
}

TEST(ExportDisks, AFullDiskStopsWithTheUsbErrorAndLosesNothing) {
    // Room for two of the four files.
    const std::string answer = failedExportToSmallDisk("size=1m", false);
    EXPECT_EQ(answer, "");
}

TEST(ExportDisks, AReadOnlyDiskStopsWithTheUsbErrorAndLosesNothing) {
    const std::string answer = failedExportToSmallDisk("size=4m", true);
    EXPECT_EQ(answer, "");
}

}  // namespace
}  // namespace korvan::app
