// frmSaveFile and SaveNewFiles: the automatic name and its clock, the keys,
// the extension per method, refused names and methods, and saves that fail
// without losing anything.

#include "files/save_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app_fixture.h"
#include "core/main_screen.h"
#include "form/desktop.h"
#include "form/virtual_event_loop.h"
#include "test_support/private_tmpfs.h"
#include "test_support/temp_folder.h"
#include "wavefile/fake_disk_calls.h"
#include "wavefile/wave_reader.h"

namespace korvan::app {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

// 2010-02-05 14:08:09 on the virtual clock.
constexpr double kStartTime = 14 * 3600 + 8 * 60 + 9;
// This is the automatic name the dialog shows for kStartTime on the loop's date. Time fields are
// two digits, and the extension is added only once a key is pressed.
constexpr const char* kStamp = "wave2010-02-05 14时08分09秒";

// Key indexes of the keyboard: digits 0..9, then A..Z.
constexpr int keyOf(char c) {
    // Digits map to 0..9 and capitals to 10..35. Only those characters are meant to be passed.
    return c >= '0' && c <= '9' ? c - '0' : 10 + (c - 'A');
}

// The dialog over a main screen on the virtual loop, with an application
// folder `home` whose wave folder exists. Message boxes are answered at once
// and kept in the log.
struct SaveRig {
    explicit SaveRig(const std::string& home,
                     wavefile::DiskCalls& disk = wavefile::systemDiskCalls())
        : appFolder(home) {
        // Auto-acknowledged message boxes let OKButton_Click return at once on a refusal or
        // failure, and each box still lands in the log that expectNothingSaved reads.
        desktop.messageBoxes().setAutoAcknowledge(true);
        desktop.registerForm(screen.form());
        // The dialog dereferences state and sends its log lines into log. The disk calls default
        // to the system's; the disk-call tests pass a FakeDiskCalls instead.
        dialog = std::make_unique<FrmSaveFile>(
            desktop, screen, *state, appFolder, [this](const std::string& l) { log.push_back(l); },
            disk);
        screen.ui().lbltestdate.setCaption("02-05-2010");
        // A measurement worth keeping: every header field away from its start value.
        state->Method = 1;
        state->Velocity = 172.5;
        state->LScope = 1280;
        state->TraceBaseline = 118;
        state->FaultDistance = 235.5;
        state->SampleInterval = 6.25;
        state->SpareText = "spare";
        state->WaveBShown = FlagTrue;
        state->SpareFlag = true;
        state->SpareWord = 7;
        // The waves are indexed from 1 to SampleLines. A and B get different byte-range patterns,
        // so a swap or shift shows up on read-back.
        for (std::size_t k = 1; k <= wavefile::SampleLines; ++k) {
            state->WaveA[k] = static_cast<std::int32_t>(k % 256);
            state->WaveB[k] = static_cast<std::int32_t>((k * 7) % 256);
        }
    }

    fs::path waveFolder() const { return fs::path(appFolder) / "wave"; }
    void press(const std::string& keys) {
        // Each character goes through the same handler a key press uses, with the index keyOf
        // gives it.
        for (char c : keys) dialog->cmdKey_Click(keyOf(c));
    }
    std::string caption(const char* name) { return (*dialog)(name).caption(); }
    const std::vector<form::MessageRecord>& messages() { return desktop.messageBoxes().log(); }
    // The names in the wave folder, used to show that nothing extra, such as a temporary file, is
    // left.
    std::vector<std::string> waveFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(waveFolder()))
            names.push_back(e.path().filename().string());
        return names;
    }

    std::string appFolder;
    // Member order matters: loop is built before desktop and screen, which take it, and state is
    // built before dialog, whose constructor is given *state.
    form::VirtualEventLoop loop{kStartTime, 1, {2010, 2, 5}};
    form::Desktop desktop{loop};
    MainScreen screen{loop};
    std::unique_ptr<Instrument> state = std::make_unique<Instrument>();
    std::vector<std::string> log;
    std::unique_ptr<FrmSaveFile> dialog;
};

class SaveDialogTest : public ::testing::Test {
  protected:
    // Each test gets a fresh home. home is declared before rig, so its path exists when rig is
    // built.
    SaveDialogTest() { fs::create_directory(rig.waveFolder()); }
    TempFolder home;
    SaveRig rig{home.path()};
};

TEST_F(SaveDialogTest, LoadsTheTimeStampTheMethodsExtensionAndTheLanguage) {
    const struct {
        std::int16_t method;
        const char* extension;
    } cases[] = {{1, ".tdr"}, {2, ".sim"}, {3, ".pcm"}, {4, "Text1"}, {5, "Text1"}};
    for (const auto& c : cases) {
        rig.state->Method = c.method;
        rig.dialog->show();
        EXPECT_EQ(rig.caption("txtBack"), c.extension) << c.method;
        // Each show restamps the name and clears the typed text, even after a cancel.
        EXPECT_EQ(rig.caption("filename"), kStamp) << c.method;
        EXPECT_EQ(rig.caption("TxtInput"), "");
        rig.dialog->CancelButton_Click();
        EXPECT_FALSE(rig.dialog->shown());
    }

    rig.dialog->show();
    EXPECT_EQ(rig.dialog->form().caption(), "波形文件存储");
    EXPECT_EQ(rig.caption("OKButton"), "保存");
    rig.dialog->CancelButton_Click();
    // On show the dialog reads the main screen's language button. With this caption it loads the
    // English captions.
    rig.screen.ui().cmdLangue.setCaption("中文");
    rig.dialog->show();
    EXPECT_EQ(rig.dialog->form().caption(), "Wave save dialogue");
    EXPECT_EQ(rig.caption("Label1"), "FileName：");
    EXPECT_EQ(rig.caption("cmdCancle"), "CLR");
    EXPECT_EQ(rig.caption("OKButton"), "Save");
    EXPECT_EQ(rig.caption("CancelButton"), "Quit");
}

TEST_F(SaveDialogTest, EachKeyAddsItsCharacterAndReadsTheClockAgain) {
    rig.dialog->show();
    rig.press("A");
    // After a key the name carries the typed text and the extension.
    EXPECT_EQ(rig.caption("filename"), std::string(kStamp) + "A.tdr");
    // The virtual clock moves 2 s, and the next key rereads it, so the name turns to second 11.
    rig.loop.runFor(2000);
    rig.press("7");
    EXPECT_EQ(rig.caption("TxtInput"), "A7");
    EXPECT_EQ(rig.caption("filename"), "wave2010-02-05 14时08分11秒A7.tdr");
    rig.loop.runFor(60'000);
    // CLR clears the typed text and also rereads the clock: 60 s on, the name shows minute 09,
    // second 11.
    rig.dialog->cmdCancle_Click();
    EXPECT_EQ(rig.caption("TxtInput"), "");
    EXPECT_EQ(rig.caption("filename"), "wave2010-02-05 14时09分11秒.tdr");
    // Every key carries the caption it shows.
    rig.press("09AZ");
    EXPECT_EQ(rig.caption("TxtInput"), "09AZ");
}

TEST_F(SaveDialogTest, SaveAtOnceWritesTheLiveMeasurementUnderTheAutomaticName) {
    rig.state->Method = 2;
    rig.dialog->show();
    // Three seconds after kStartTime is second 12, the stamp in the name below.
    rig.loop.runFor(3000);  // the name carries the time of the OK press
    rig.dialog->OKButton_Click();

    const std::string name = "wave2010-02-05 14时08分12秒.sim";
    ASSERT_EQ(rig.waveFiles(), std::vector<std::string>{name});
    EXPECT_FALSE(rig.dialog->shown());
    EXPECT_TRUE(rig.messages().empty());
    EXPECT_EQ(rig.state->SaveFileName, (rig.waveFolder() / name).string());
    EXPECT_EQ(rig.state->TestDate, "02-05-2010");
    // The main screen's file list is switched to the saved method's extension, in capitals.
    EXPECT_EQ(rig.screen.ui().wavefilelist.pattern(), "*.SIM");

    wavefile::WaveRecord back;
    // The file is read back field by field, so each header value set in SaveRig must have been
    // written.
    ASSERT_TRUE(wavefile::readWaveFile(rig.waveFolder() / name, 3, back).ok());
    EXPECT_EQ(back.header.Method, 2);
    EXPECT_EQ(back.header.Velocity, 172.5);
    EXPECT_EQ(back.header.LScope, 1280);
    EXPECT_EQ(back.header.TraceBaseline, 118);
    EXPECT_EQ(back.header.FaultDistance, 235.5);
    EXPECT_EQ(back.header.SampleInterval, 6.25);
    EXPECT_EQ(back.header.TestDate, "02-05-2010");
    EXPECT_EQ(back.header.SpareText, "spare");
    EXPECT_TRUE(back.header.WaveBShown);
    EXPECT_TRUE(back.header.SpareFlag);
    EXPECT_EQ(back.SpareWord, 7);
    for (std::size_t k = 1; k <= wavefile::SampleLines; ++k) {
        ASSERT_EQ(back.WaveA[k], rig.state->WaveA[k]) << k;
        ASSERT_EQ(back.WaveB[k], rig.state->WaveB[k]) << k;
    }
}

TEST_F(SaveDialogTest, TypedCharactersGoBetweenTimeAndExtensionAndASecondSaveReplacesTheFirst) {
    rig.dialog->show();
    rig.press("A7");
    rig.dialog->OKButton_Click();
    const std::string name = std::string(kStamp) + "A7.tdr";
    ASSERT_EQ(rig.waveFiles(), std::vector<std::string>{name});

    // The same characters within the same second: the same name, replaced whole.
    rig.state->WaveA[100] = 255;
    rig.dialog->show();
    rig.press("A7");
    rig.dialog->OKButton_Click();
    ASSERT_EQ(rig.waveFiles(), std::vector<std::string>{name});
    wavefile::WaveRecord back;
    ASSERT_TRUE(wavefile::readWaveFile(rig.waveFolder() / name, 3, back).ok());
    EXPECT_EQ(back.WaveA[100], 255);
}

// What a refused or failed save must leave: the dialog up for another try,
// one message of the given text, the live state and the wave folder as they
// were.
void expectNothingSaved(SaveRig& rig, const char* message,
                        const std::vector<std::string>& filesBefore) {
    EXPECT_TRUE(rig.dialog->shown());
    ASSERT_EQ(rig.messages().size(), 1u);
    EXPECT_EQ(rig.messages()[0].text, message);
    EXPECT_EQ(rig.messages()[0].title, "KORVAN200");
    // SaveFileName and TestDate are set only by a save that holds, so after a refusal they stay
    // empty as at start.
    EXPECT_EQ(rig.state->SaveFileName, "");
    EXPECT_EQ(rig.state->TestDate, "");
    EXPECT_EQ(rig.waveFiles(), filesBefore);
    // Even a refused save leaves at least one line in the log.
    EXPECT_FALSE(rig.log.empty());
}

TEST_F(SaveDialogTest, AMethodWithoutAFileTypeIsRefused) {
    rig.state->Method = 5;
    rig.dialog->show();
    rig.dialog->OKButton_Click();
    expectNothingSaved(rig, "试验方式不明，没有对应的文件类型，波形未存储！", {});
}

TEST_F(SaveDialogTest, NamesThatWouldLeaveTheWaveFolderAreRefused) {
    // Each name gets its own home and rig, so the recursive count below sees only what this try
    // made.
    for (const char* typed : {"/../../escaped", "/x", "a/b"}) {
        SCOPED_TRACE(typed);
        TempFolder otherHome;
        SaveRig other(otherHome.path());
        fs::create_directory(other.waveFolder());
        // With this caption the refusal comes in English.
        other.screen.ui().cmdLangue.setCaption("中文");
        other.dialog->show();
        (*other.dialog)("TxtInput").setText(typed);
        other.dialog->OKButton_Click();
        expectNothingSaved(
            other, "A file name may not hold \"/\" or be \"..\": the wave was not saved!", {});
        // One entry means only the wave folder exists: nothing was written inside it or beside it.
        EXPECT_EQ(std::distance(fs::recursive_directory_iterator(otherHome.path()),
                                fs::recursive_directory_iterator{}),
                  1)
            << "only the wave folder";
    }
}

TEST(WaveFileNames, OnlyPlainNamesOfTheWaveFolderAreTaken) {
    EXPECT_TRUE(staysInWaveFolder("wave2010-02-05 14时08分09秒A7.tdr"));
    // Dots inside a name are allowed. Only the whole names "." and ".." are refused.
    EXPECT_TRUE(staysInWaveFolder("a..b.tdr"));
    EXPECT_TRUE(staysInWaveFolder("...tdr"));
    for (const std::string& name :
         {std::string(""), std::string("."), std::string(".."), std::string("a/b"),
          std::string("/etc/passwd"), std::string("a\0b", 3)})
        EXPECT_FALSE(staysInWaveFolder(name)) << name;
}

TEST(WaveFileNames, TimeStampTakesTwoDigitsButForTheYear) {
    EXPECT_EQ(waveTimeStamp({2010, 2, 5}, 14 * 3600 + 8 * 60 + 9), kStamp);
    // The year is printed without padding, while the other fields take two digits.
    EXPECT_EQ(waveTimeStamp({987, 12, 31}, 0), "wave987-12-31 00时00分00秒");
    // 86399.999 seconds truncates to 23:59:59 rather than rounding into the next day.
    EXPECT_EQ(waveTimeStamp({2026, 1, 1}, 86399.999), "wave2026-01-01 23时59分59秒");
}

TEST_F(SaveDialogTest, AMissingWaveFolderIsReportedAndNothingChanges) {
    fs::remove(rig.waveFolder());
    rig.dialog->show();
    rig.dialog->OKButton_Click();
    EXPECT_TRUE(rig.dialog->shown());
    ASSERT_EQ(rig.messages().size(), 1u);
    EXPECT_EQ(rig.messages()[0].text, "波形文件夹不存在，波形未存储！");
    EXPECT_EQ(rig.state->SaveFileName, "");
    // The missing folder is reported and not created.
    EXPECT_FALSE(fs::exists(rig.waveFolder()));
}

// A failed save on a small disk mounted over the wave folder: the earlier
// file of the same name stays whole, no temporary file is left, the live
// state is as it was and the message names the disk's trouble.
std::string failedSaveOnSmallDisk(const char* options, bool readOnly, const char* message) {
    TempFolder home;
    const fs::path wave = fs::path(home.path()) / "wave";
    fs::create_directory(wave);
    // onSmallTmpfs mounts a small tmpfs over the wave folder with the given options and returns
    // what the callback returns. An empty string means every check passed; otherwise the text says
    // which one failed and shows in the EXPECT_EQ.
    return test_support::onSmallTmpfs(wave, options, [&]() -> std::string {
        SaveRig rig(home.path());
        const std::string name = std::string(kStamp) + ".tdr";
        // The earlier file is written before any remount, so it exists on the small disk with
        // known contents.
        test_support::writeBytes((wave / name).string(), "earlier");
        if (readOnly && !test_support::remountReadOnly(wave)) return "remount failed";
        // A copy of the state from before the save, to show afterwards that a failed save changed
        // nothing.
        const Instrument before = *rig.state;
        rig.dialog->show();
        rig.dialog->OKButton_Click();
        if (!rig.dialog->shown()) return "the dialog closed";
        if (rig.messages().size() != 1 || rig.messages()[0].text != message)
            return "message: " + (rig.messages().empty() ? "none" : rig.messages()[0].text);
        if (test_support::readBytes((wave / name).string()) != "earlier")
            return "the earlier file changed";
        if (rig.waveFiles() != std::vector<std::string>{name}) return "a file was left behind";
        if (rig.state->SaveFileName != before.SaveFileName ||
            rig.state->TestDate != before.TestDate || rig.state->WaveA != before.WaveA)
            return "the live state changed";
        return "";
    });
}

TEST(SaveDialogDisks, AFullDiskKeepsTheEarlierFileAndTheLiveState) {
    // A wave file is about 640 KiB; the disk holds 256 KiB.
    const std::string answer = failedSaveOnSmallDisk("size=256k", false, "磁盘已满，波形未存储！");
    EXPECT_EQ(answer, "");
}

TEST(SaveDialogDisks, AReadOnlyDiskKeepsTheEarlierFileAndTheLiveState) {
    const std::string answer =
        failedSaveOnSmallDisk("size=4m", true, "磁盘只读，不能写入，波形未存储！");
    EXPECT_EQ(answer, "");
}

// The save's calls to the disk in their order, then each failing in turn:
// before the rename the message names the trouble and the earlier file and
// the live state stay; a failed flush of the folder after the rename leaves
// the wave saved, with the reason in the log.
TEST(SaveDialogDiskCalls, EachCallFailingInTurnGivesItsMessageAndKeepsTheEarlierFile) {
    const std::string name = std::string(kStamp) + ".tdr";
    const struct {
        // failing is the index, in the order list below, of the call made to fail, with the given
        // errno.
        std::optional<std::size_t> failing;
        int error;
        const char* message;  // none: the save holds
    } cases[] = {
        {std::nullopt, 0, nullptr},
        {0, ENOSPC, "磁盘已满，波形未存储！"},
        {1, EIO, "波形文件存储出错，波形未存储！"},
        {2, EROFS, "磁盘只读，不能写入，波形未存储！"},
        {3, EIO, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing ? "call " + std::to_string(*c.failing) : "no failure");
        TempFolder home;
        wavefile::FakeDiskCalls disk;
        if (c.failing) disk.failCall(*c.failing, c.error);
        SaveRig rig(home.path(), disk);
        fs::create_directory(rig.waveFolder());
        test_support::writeBytes((rig.waveFolder() / name).string(), "earlier");
        rig.dialog->show();
        rig.dialog->OKButton_Click();

        const std::vector<std::string> order{"write temporary", "flush temporary",
                                             "rename temporary to " + name, "flush folder wave"};
        // The fake records calls up to and including the failing one. After a failure no later
        // call is made.
        EXPECT_EQ(disk.calls(),
                  std::vector<std::string>(order.begin(),
                                           order.begin() + (c.failing ? *c.failing + 1 : 4)));
        // Whichever call fails, only the one name is left in the folder.
        EXPECT_EQ(rig.waveFiles(), std::vector<std::string>{name}) << "no temporary file is left";
        if (c.message) {
            expectNothingSaved(rig, c.message, {name});
            EXPECT_EQ(test_support::readBytes((rig.waveFolder() / name).string()), "earlier");
            continue;
        }
        EXPECT_FALSE(rig.dialog->shown());
        EXPECT_TRUE(rig.messages().empty());
        EXPECT_EQ(rig.state->SaveFileName, (rig.waveFolder() / name).string());
        // The save held, so the earlier contents were replaced.
        EXPECT_NE(test_support::readBytes((rig.waveFolder() / name).string()), "earlier");
        // When only the folder flush fails, the wave counts as saved and the errno's text goes to
        // the log instead of a message box.
        if (c.failing)
            EXPECT_EQ(rig.log, std::vector<std::string>{
                                   "wave saved, but " + (rig.waveFolder() / name).string() +
                                   ": flushing the folder: Input/output error"});
        else
            EXPECT_TRUE(rig.log.empty());
    }
}

// The menu's buttons 8 and 14 reach the dialog and the export.
class SaveAndExportButtonsTest : public testing::AppFixture {};

TEST_F(SaveAndExportButtonsTest, Button8ShowsTheDialogAndButton14ThePanel) {
    startApp();
    // Opening the save dialog clears WaitingTrig.
    app->state().WaitingTrig = true;
    control("cmdSelect", indexOf(MenuButton::SaveWave)).click();
    EXPECT_TRUE(app->saveDialog().shown());
    EXPECT_FALSE(app->state().WaitingTrig);
    app->saveDialog().CancelButton_Click();

    // No removable disk under the default root here: the panel waits for one
    // until it is cancelled.
    bool waited = false;
    // The Export click keeps running the virtual loop while the panel waits. The callback at 500
    // ms therefore sees the panel open and cancels it, and the click returns only after that.
    loop.after(500, [&] {
        waited = control("fileoutput").visible() && app->state().ExportMode;
        control("fileoutputcancel").click();
    });
    control("cmdSelect", indexOf(MenuButton::Export)).click();
    EXPECT_TRUE(waited);
    EXPECT_FALSE(control("fileoutput").visible());
    // Cancelling hides the panel and clears ExportMode.
    EXPECT_FALSE(app->state().ExportMode);
}

}  // namespace
}  // namespace korvan::app
