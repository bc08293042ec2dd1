// The settings file: Windows-profile reads and byte-preserving writes, in
// UTF-8, in GBK files from the old instrument and in Notepad's UTF-16, with
// LF, CR LF, CR CR LF and CR-only line ends.

#include "services/settings_file.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/temp_folder.h"

namespace korvan::services {
namespace {

using test_support::readBytes;
using test_support::TempFolder;
using test_support::writeBytes;
using namespace std::string_literals;

// Fixture bytes in other encodings, made here with iconv rather than with
// the code under test.
std::string converted(const char* to, const std::string& utf8) {
    // Converts the whole UTF-8 text with one iconv call, then trims the buffer to what was
    // produced. It throws when the target encoding is unknown or a character has no form in it, so
    // a fixture can never quietly differ from the text the test meant.
    iconv_t converter = iconv_open(to, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no converter");
    // Four output bytes per input byte is enough for UTF-16 of any UTF-8 text: an ASCII byte
    // becomes two bytes, and longer sequences never grow past four.
    std::string out(utf8.size() * 4 + 16, '\0');
    // iconv's input parameter is non-const, but it only advances the pointer and does not write
    // through it.
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1)) throw std::runtime_error("not representable");
    // outLeft is the unused part of the buffer, so size minus outLeft is the byte count written.
    out.resize(out.size() - outLeft);
    return out;
}

std::string gbk(const std::string& utf8) {
    return converted("GBK", utf8);
}
// The marks are added by hand because iconv's explicit UTF-16LE and UTF-16BE converters emit none.
const std::string kUtf16LeBom = "\xFF\xFE";
const std::string kUtf16BeBom = "\xFE\xFF";
std::string utf16le(const std::string& utf8) {
    return kUtf16LeBom + converted("UTF-16LE", utf8);
}
std::string utf16be(const std::string& utf8) {
    return kUtf16BeBom + converted("UTF-16BE", utf8);
}

// `text` with each LF replaced by `eol`.
std::string withLineEnds(const std::string& text, const std::string& eol) {
    // Every LF is expanded in place, so "a\nb" with "\r\r\n" becomes "a\r\r\nb"; all other bytes
    // copy through.
    std::string out;
    for (const char c : text) out += c == '\n' ? eol : std::string(1, c);
    return out;
}

// Tests compare this count with 1 to show that no temporary file stayed beside the settings file.
std::size_t filesIn(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

const std::string kBom = "\xEF\xBB\xBF";
const std::string kSection = "系统设置";

// The value of 自动关机 has blanks on both sides, 鼠标移动光标线 has an empty value, and [Linux] is the last
// section and ends with an LF. The read and write cases below rely on each of these.
const std::string kInstrumentIni =
    "[系统设置]\n"
    "显示界面=中文\n"
    "自动关机= NO \n"
    "鼠标移动光标线=\n"
    "输出电缆5米长度系数=12.5\n"
    "输出电缆长度= 30m\n"
    "\n"
    "[Linux]\n"
    "SerialDevice = /dev/ttyS1\n";

// Crlf is UTF-8 with CR LF. The Gbk variants change line ends before converting. Both UTF-16 forms
// always use CR LF and carry a byte-order mark.
enum class Encoding { Utf8, Gbk, Utf8Bom, Crlf, GbkCrCrLf, GbkCr, Utf16Le, Utf16Be };

// Line ends are rewritten before conversion, so CR and LF come out in the target encoding's own
// units, two bytes each in UTF-16.
std::string encoded(const std::string& utf8, Encoding encoding) {
    switch (encoding) {
        case Encoding::Gbk:
            return gbk(utf8);
        case Encoding::Utf8Bom:
            return kBom + utf8;
        case Encoding::Crlf:
            return withLineEnds(utf8, "\r\n");
        case Encoding::GbkCrCrLf:
            return gbk(withLineEnds(utf8, "\r\r\n"));
        case Encoding::GbkCr:
            return gbk(withLineEnds(utf8, "\r"));
        case Encoding::Utf16Le:
            return utf16le(withLineEnds(utf8, "\r\n"));
        case Encoding::Utf16Be:
            return utf16be(withLineEnds(utf8, "\r\n"));
        case Encoding::Utf8:
            break;
    }
    return utf8;
}

// One read scenario: the text, how it is stored on disk, and what read(section, key, "<fallback>")
// must return.
struct ReadCase {
    const char* name;
    std::string content;  // UTF-8 text, stored in `encoding`
    Encoding encoding;
    std::string section;
    std::string key;
    std::string expected;  // with fallback "<fallback>"
};

// Gives gtest each case's name to print instead of a dump of its bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsRead : public ::testing::TestWithParam<ReadCase> {};

// Every case writes a fresh file and reads it through a new SettingsFile, so nothing carries over
// from one case to the next.
TEST_P(SettingsRead, ReturnsWhatTheWindowsServiceWould) {
    const ReadCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("korvan.ini");
    writeBytes(path, encoded(c.content, c.encoding));
    EXPECT_EQ(SettingsFile(path).read(c.section, c.key, "<fallback>"), c.expected);
}

// Longer than the 254-character limit that read applies to values.
const std::string k300Letters(300, 'x');
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Section and key names are trimmed and folded for ASCII case, and values are trimmed. Then one
// matching pair of outer single or double quotes is removed, and the value is cut to 254
// characters, which in GBK means characters rather than bytes. Lines starting with ';' are
// comments, and the first matching key and the first matching section win. CR LF, CR CR LF, a lone
// CR and a lone LF each end one line, and a 0x1A byte ends the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRead,
    ::testing::Values(
        ReadCase{"Utf8", kInstrumentIni, Encoding::Utf8, kSection, "显示界面", "中文"},
        ReadCase{"Gbk", kInstrumentIni, Encoding::Gbk, kSection, "显示界面", "中文"},
        ReadCase{"GbkLaterKey", kInstrumentIni, Encoding::Gbk, kSection, "输出电缆5米长度系数",
                 "12.5"},
        ReadCase{"Bom", kInstrumentIni, Encoding::Utf8Bom, kSection, "显示界面", "中文"},
        ReadCase{"Crlf", kInstrumentIni, Encoding::Crlf, kSection, "自动关机", "NO"},
        ReadCase{"CrlfLastLine", kInstrumentIni, Encoding::Crlf, "Linux", "SerialDevice",
                 "/dev/ttyS1"},
        ReadCase{"BlanksAroundValueTrimmed", kInstrumentIni, Encoding::Utf8, kSection, "自动关机",
                 "NO"},
        ReadCase{"BlanksAndTabsAroundNames", "  [ Linux\t]\n\t Board \t=\t sim \t\n",
                 Encoding::Utf8, "linux", "board", "sim"},
        ReadCase{"NonNumericIsJustText", kInstrumentIni, Encoding::Utf8, kSection, "输出电缆长度",
                 "30m"},
        ReadCase{"EmptyValueIsNotMissing", kInstrumentIni, Encoding::Gbk, kSection,
                 "鼠标移动光标线", ""},
        ReadCase{"EmptyFile", "", Encoding::Utf8, kSection, "显示界面", "<fallback>"},
        ReadCase{"MissingSection", kInstrumentIni, Encoding::Utf8, "其他", "显示界面",
                 "<fallback>"},
        ReadCase{"MissingKey", kInstrumentIni, Encoding::Gbk, kSection, "语言", "<fallback>"},
        ReadCase{"KeyOfAnotherSection", kInstrumentIni, Encoding::Utf8, "Linux", "显示界面",
                 "<fallback>"},
        ReadCase{"AsciiCaseFolded", kInstrumentIni, Encoding::Utf8, "LINUX", "serialdevice",
                 "/dev/ttyS1"},
        // 丄 and 乤 are 0x81 0x41 and 0x81 0x61 in GBK: equal under ASCII
        // folding of the raw bytes, different characters all the same.
        ReadCase{"ChineseComparedExactly", "[s]\n丄=one\n", Encoding::Gbk, "s", "乤", "<fallback>"},
        // 乚 is 0x81 0x5D: its second byte is ']'.
        ReadCase{"GbkTrailByteLooksLikeBracket", "[乚段]\n键=v\n", Encoding::Gbk, "乚段", "键",
                 "v"},
        ReadCase{"DuplicatedKeyFirstWins", "[s]\nk=first\nK=second\n", Encoding::Utf8, "s", "k",
                 "first"},
        ReadCase{"OnlyFirstOfDuplicatedSections", "[s]\na=1\n[S]\nb=2\n", Encoding::Utf8, "s", "b",
                 "<fallback>"},
        ReadCase{"CommentLineIgnored", "[s]\n;k=commented\n  ; k=also\nk=real\n", Encoding::Utf8,
                 "s", "k", "real"},
        ReadCase{"KeyBeforeAnySection", "k=orphan\n[s]\n", Encoding::Utf8, "s", "k", "<fallback>"},
        ReadCase{"ValueKeepsLaterEqualsSigns", "[s]\nk=a=b\n", Encoding::Utf8, "s", "k", "a=b"},
        ReadCase{"DoubleQuotesRemoved", "[s]\nk= \"  padded \" \n", Encoding::Utf8, "s", "k",
                 "  padded "},
        ReadCase{"UnmatchedQuoteKept", "[s]\nk=\"open\n", Encoding::Utf8, "s", "k", "\"open"},
        ReadCase{"LoneQuoteKept", "[s]\nk=\"\n", Encoding::Utf8, "s", "k", "\""},
        ReadCase{"LongValueCutTo254", "[s]\nk=" + k300Letters + "\n", Encoding::Utf8, "s", "k",
                 std::string(254, 'x')},
        ReadCase{"LongChineseValueCutTo254Characters", "[s]\nk=" + repeated("中", 300) + "\n",
                 Encoding::Gbk, "s", "k", repeated("中", 254)},
        ReadCase{"NoFinalLineBreak", "[s]\nk=last", Encoding::Utf8, "s", "k", "last"},
        // Notepad on Windows: CR CR LF from a text-mode write of CR LF.
        ReadCase{"GbkCrCrLf", kInstrumentIni, Encoding::GbkCrCrLf, kSection, "显示界面", "中文"},
        ReadCase{"GbkCrCrLfLastLine", kInstrumentIni, Encoding::GbkCrCrLf, "Linux", "SerialDevice",
                 "/dev/ttyS1"},
        ReadCase{"GbkCrOnly", kInstrumentIni, Encoding::GbkCr, kSection, "输出电缆长度", "30m"},
        ReadCase{"GbkCrOnlyLaterSection", kInstrumentIni, Encoding::GbkCr, "Linux", "SerialDevice",
                 "/dev/ttyS1"},
        ReadCase{"CrLfBreaksOnce", "[s]\r\n\r\nk=v\n\rj=w\r", Encoding::Utf8, "s", "j", "w"},
        ReadCase{"DosEndOfFileMark", "[系统设置]\r\n鼠标移动光标线=NO\x1A", Encoding::Gbk, kSection,
                 "鼠标移动光标线", "NO"},
        ReadCase{"DosEndOfFileMarkOnItsOwnLine", "[s]\r\nk=v\r\n\x1A", Encoding::Gbk, "s", "k",
                 "v"},
        ReadCase{"Utf16Le", kInstrumentIni, Encoding::Utf16Le, kSection, "显示界面", "中文"},
        ReadCase{"Utf16LeLaterSection", kInstrumentIni, Encoding::Utf16Le, "Linux", "SerialDevice",
                 "/dev/ttyS1"},
        ReadCase{"Utf16Be", kInstrumentIni, Encoding::Utf16Be, kSection, "自动关机", "NO"},
        ReadCase{"Utf16BeOutsideBmp", "[s]\nk=𠀀x\n", Encoding::Utf16Be, "s", "k", "𠀀x"},
        ReadCase{"SingleQuotesRemoved", "[s]\nk= ' padded ' \n", Encoding::Utf8, "s", "k",
                 " padded "},
        ReadCase{"MixedQuotesKept", "[s]\nk='a\"\n", Encoding::Utf8, "s", "k", "'a\""},
        ReadCase{"OnlyOuterQuotesRemoved", "[s]\nk=\"'a'\"\n", Encoding::Utf8, "s", "k", "'a'"},
        ReadCase{"EmptyQuotes", "[s]\nk=''\n", Encoding::Utf8, "s", "k", ""},
        ReadCase{"LoneSingleQuoteKept", "[s]\nk='\n", Encoding::Utf8, "s", "k", "'"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A missing file or a missing folder both give the fallback; when no fallback is passed, the
// result is empty.
TEST(SettingsReadFile, MissingFileGivesFallback) {
    TempFolder folder;
    EXPECT_EQ(SettingsFile(folder.file("absent.ini")).read(kSection, "显示界面", "dflt"), "dflt");
    EXPECT_EQ(SettingsFile(folder.file("no/such/folder.ini")).read(kSection, "显示界面"), "");
}

// Windows trims these around names and values; anything else is kept.
TEST(SettingsReadFile, TrimsEachProfileBlank) {
    // Tab, vertical tab, form feed, space and the 0x1A mark are each tried on their own. Each is
    // placed around the section, key and value in the file, and around the names asked for.
    for (const char blank : std::string("\t\v\f \x1A")) {
        SCOPED_TRACE(static_cast<int>(blank));
        const std::string b(1, blank);
        TempFolder folder;
        const std::string path = folder.file("korvan.ini");
        writeBytes(path, gbk(b + "[" + b + "系统设置" + b + "]" + b + "\r\n" + b + "显示界面" + b +
                             "=" + b + b + "中文" + b + "\r\n"));
        SettingsFile settings(path);
        EXPECT_EQ(settings.read(kSection, "显示界面"), "中文");
        EXPECT_EQ(settings.read(b + kSection + b, b + "显示界面" + b), "中文");
    }
    // A CR or LF around the requested names is trimmed as well.
    for (const char lineBreak : std::string("\r\n")) {
        SCOPED_TRACE(static_cast<int>(lineBreak));
        const std::string b(1, lineBreak);
        TempFolder folder;
        const std::string path = folder.file("korvan.ini");
        writeBytes(path, "[s]\r\nk=v\r\n");
        EXPECT_EQ(SettingsFile(path).read(b + "s" + b, b + "k" + b), "v");
    }
    TempFolder folder;
    const std::string path = folder.file("korvan.ini");
    // ESC and DEL are control bytes but not profile blanks, so they stay part of the value.
    writeBytes(path, "[s]\r\nk=\x1Bv\x7F\r\n");
    EXPECT_EQ(SettingsFile(path).read("s", "k"), "\x1Bv\x7F") << "not a blank";
}

// An undecodable line is skipped on its own, and the key two lines later is still found in each of
// the three encodings.
TEST(SettingsReadFile, DamagedLineDoesNotHideOtherLines) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        // 0x81 0xFF is no GBK character: 0xFF is never a valid trail byte.
        {"Gbk", gbk("[系统设置]\n") + "\x81\xFF=junk\n" + gbk("显示界面=English\n")},
        // A lone surrogate, then an odd byte at the very end.
        {"Utf16Le", utf16le("[系统设置]\r\n") + "\x00\xD8=\x00j\x00\r\x00\n\x00"s +
                        converted("UTF-16LE", "显示界面=English\r\n") + "\x1A"},
        {"Utf16Be", utf16be("[系统设置]\r\n") + "\xDC\x00\x00=\x00j\x00\r\x00\n"s +
                        converted("UTF-16BE", "显示界面=English")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.file("korvan.ini");
        writeBytes(path, c.bytes);
        EXPECT_EQ(SettingsFile(path).read(kSection, "显示界面"), "English");
    }
}

// Eight bytes plus 1 MiB of comment is treated as an empty file, even though the key sits in the
// first bytes.
TEST(SettingsReadFile, OversizedFileReadsAsEmpty) {
    TempFolder folder;
    const std::string path = folder.file("korvan.ini");
    writeBytes(path, "[s]\nk=v\n" + std::string(1024 * 1024, ';'));
    EXPECT_EQ(SettingsFile(path).read("s", "k", "dflt"), "dflt");
}

// Opening a FIFO for reading would normally wait for a writer. Here read returns the fallback and
// write fails instead of blocking.
TEST(SettingsReadFile, FifoIsNotReadAndDoesNotBlock) {
    TempFolder folder;
    const std::string path = folder.file("korvan.ini");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    SettingsFile settings(path);
    EXPECT_EQ(settings.read("s", "k", "dflt"), "dflt");
    EXPECT_FALSE(settings.write("s", "k", "v"));
}

struct WriteCase {
    const char* name;
    std::string before;  // file bytes; "<none>" for no file
    std::string section;
    std::string key;
    std::string value;
    std::string after;  // expected file bytes
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SettingsWrite, ChangesOnlyItsOwnLine) {
    const WriteCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("korvan.ini");
    if (c.before != "<none>") writeBytes(path, c.before);
    SettingsFile settings(path);
    // The bytes are compared in full, so any change outside the edited line fails the case.
    ASSERT_TRUE(settings.write(c.section, c.key, c.value));
    EXPECT_EQ(readBytes(path), c.after);
    // read trims leading blanks, so the value read back is the written value without its leading
    // spaces: " 50" reads back as "50".
    const auto blank = c.value.find_first_not_of(' ');
    EXPECT_EQ(settings.read(c.section, c.key, "<fallback>"),
              c.value.substr(blank == std::string::npos ? 0 : blank));
}

// Has a comment line, blanks around '=', trailing blanks, runs of blank lines and no final line
// break. The write cases check that each of these survives an edit byte for byte.
const std::string kMessyIni =
    "; korvan settings\r\n"
    "[Linux]\r\n"
    "SerialDevice = /dev/ttyS1\r\n"
    "\r\n"
    "[系统设置]\r\n"
    "显示界面  =  English   \r\n"
    "输出电缆长度= 30\r\n"
    "\r\n"
    "\r\n"
    "[other]\r\n"
    "x=1";

// A replace rewrites only the text after '=' and keeps the key's spelling and everything before
// the '='. A new key goes after the section's last non-blank line. A new section goes at the end,
// with a line break added first if the file lacks one. The file's own line ends are used, the
// first of two equal keys is the one rewritten, and a BOM, UTF-16 encoding, undecodable bytes and
// a trailing 0x1A are all kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsWrite,
    ::testing::Values(
        WriteCase{"ReplaceKeepsSpellingAndSpacingBeforeEquals", kMessyIni, kSection, "显示界面",
                  "中文",
                  "; korvan settings\r\n[Linux]\r\nSerialDevice = /dev/ttyS1\r\n\r\n[系统设置]\r\n"
                  "显示界面  =中文\r\n输出电缆长度= 30\r\n\r\n\r\n[other]\r\nx=1"},
        WriteCase{"ReplaceLeadingBlankValue", kMessyIni, kSection, "输出电缆长度", " 50",
                  "; korvan settings\r\n[Linux]\r\nSerialDevice = /dev/ttyS1\r\n\r\n[系统设置]\r\n"
                  "显示界面  =  English   \r\n输出电缆长度= 50\r\n\r\n\r\n[other]\r\nx=1"},
        WriteCase{"ReplaceCaseFoldedKeepsFileSpelling", kMessyIni, "linux", "serialdevice",
                  "/dev/pts/3",
                  "; korvan settings\r\n[Linux]\r\nSerialDevice =/dev/pts/3\r\n\r\n[系统设置]\r\n"
                  "显示界面  =  English   \r\n输出电缆长度= 30\r\n\r\n\r\n[other]\r\nx=1"},
        WriteCase{
            "AppendKeyBeforeBlankLinesOfSection", kMessyIni, kSection, "自动关机", "NO",
            "; korvan settings\r\n[Linux]\r\nSerialDevice = /dev/ttyS1\r\n\r\n[系统设置]\r\n"
            "显示界面  =  English   \r\n输出电缆长度= 30\r\n自动关机=NO\r\n\r\n\r\n[other]\r\nx=1"},
        WriteCase{"AppendKeyToLastSectionWithoutFinalBreak", kMessyIni, "other", "y", "2",
                  kMessyIni + "\r\ny=2\r\n"},
        WriteCase{"AppendSectionWithFileLineBreaks", kMessyIni, "new", "k", "v",
                  kMessyIni + "\r\n[new]\r\nk=v\r\n"},
        WriteCase{"AppendKeyToEmptySection", "[a]\n[b]\nk=1\n", "a", "k", "2",
                  "[a]\nk=2\n[b]\nk=1\n"},
        WriteCase{"DuplicatedKeyFirstWritten", "[s]\nk=1\nk=2\n", "s", "k", "3", "[s]\nk=3\nk=2\n"},
        WriteCase{"BomKept", kBom + "[s]\nk=1\n", "s", "k", "2", kBom + "[s]\nk=2\n"},
        // New files are written as the Windows service writes them: in the
        // ANSI code page with CR LF.
        WriteCase{"NewFileIsGbkWithCrLf", "<none>", kSection, "显示界面", "中文",
                  gbk("[系统设置]\r\n显示界面=中文\r\n")},
        WriteCase{"EmptyFileIsGbkWithCrLf", "", kSection, "显示界面", "中文",
                  gbk("[系统设置]\r\n显示界面=中文\r\n")},
        WriteCase{"AsciiFileBecomesGbkKeepingItsLineEnds", "[Devices]\nPowerOff=log\n", kSection,
                  "显示界面", "中文", gbk("[Devices]\nPowerOff=log\n[系统设置]\n显示界面=中文\n")},
        WriteCase{"Utf8FileStaysUtf8", "[s]\nk=中\n", "s", "j", "文", "[s]\nk=中\nj=文\n"},
        // Each file keeps its own line ends, CR CR LF counting as one.
        WriteCase{
            "CrCrLfReplace", encoded(kInstrumentIni, Encoding::GbkCrCrLf), kSection, "显示界面",
            "English",
            gbk("[系统设置]\r\r\n显示界面=English\r\r\n自动关机= NO \r\r\n鼠标移动光标线=\r\r\n"
                "输出电缆5米长度系数=12.5\r\r\n输出电缆长度= 30m\r\r\n\r\r\n[Linux]\r\r\n"
                "SerialDevice = /dev/ttyS1\r\r\n")},
        WriteCase{"CrCrLfAppendKey", gbk("[a]\r\r\nk=1\r\r\n\r\r\n[b]\r\r\n"), "a", "新", "2",
                  gbk("[a]\r\r\nk=1\r\r\n新=2\r\r\n\r\r\n[b]\r\r\n")},
        WriteCase{"CrCrLfAppendSection", gbk("[a]\r\r\nk=1"), "b", "k", "2",
                  gbk("[a]\r\r\nk=1\r\r\n[b]\r\r\nk=2\r\r\n")},
        WriteCase{"CrOnlyReplace", "[s]\rk=1\rj=3\r", "s", "k", "2", "[s]\rk=2\rj=3\r"},
        WriteCase{"CrOnlyAppendKey", "[s]\rk=1\r\r[t]\r", "s", "j", "2", "[s]\rk=1\rj=2\r\r[t]\r"},
        WriteCase{"CrOnlyAppendSection", gbk("[s]\rk=1"), kSection, "输出电缆长度", " 50",
                  gbk("[s]\rk=1\r[系统设置]\r输出电缆长度= 50\r")},
        WriteCase{"LfAppendKey", "[s]\nk=1\n\n[t]\n", "s", "j", "2", "[s]\nk=1\nj=2\n\n[t]\n"},
        // The DOS end-of-file mark stays the end of the file.
        WriteCase{"EndOfFileMarkReplaceLastValue", gbk("[系统设置]\r\n鼠标移动光标线=YES\x1A"),
                  kSection, "鼠标移动光标线", "NO", gbk("[系统设置]\r\n鼠标移动光标线=NO\x1A")},
        WriteCase{"EndOfFileMarkAppendKey", "[s]\r\nk=1\x1A\x1A", "s", "j", "2",
                  "[s]\r\nk=1\r\nj=2\r\n\x1A\x1A"},
        WriteCase{"EndOfFileMarkAppendSection", "[s]\r\nk=1\r\n\x1A", "t", "j", "2",
                  "[s]\r\nk=1\r\n[t]\r\nj=2\r\n\x1A"},
        // Notepad's "Unicode" files are written back in their own encoding.
        WriteCase{"Utf16LeReplace", utf16le("[系统设置]\r\n显示界面=English\r\nx=1\r\n"), kSection,
                  "显示界面", "中文", utf16le("[系统设置]\r\n显示界面=中文\r\nx=1\r\n")},
        WriteCase{"Utf16LeAppendKey", utf16le("[s]\r\nk=1\r\n\r\n[t]\r\n"), "s", "键", "𠀀",
                  utf16le("[s]\r\nk=1\r\n键=𠀀\r\n\r\n[t]\r\n")},
        WriteCase{"Utf16BeReplace", utf16be("[系统设置]\n输出电缆长度= 30\n"), kSection,
                  "输出电缆长度", " 50", utf16be("[系统设置]\n输出电缆长度= 50\n")},
        WriteCase{"Utf16BeAppendSection", utf16be("[s]\rk=1"), kSection, "显示界面", "中文",
                  utf16be("[s]\rk=1\r[系统设置]\r显示界面=中文\r")},
        // What cannot be decoded is kept as it was: a lone surrogate, an
        // odd byte at the end.
        WriteCase{
            "Utf16LeDamagedLinesKept",
            utf16le("[s]\r\n") + "\x00\xD8\r\x00\n\x00"s + converted("UTF-16LE", "k=1") + "\x07",
            "s", "k", "2",
            utf16le("[s]\r\n") + "\x00\xD8\r\x00\n\x00"s + converted("UTF-16LE", "k=2") + "\x07"},
        WriteCase{"Utf16BeDamagedLinesKept",
                  utf16be("[s]\n") + "\xDC\x00\x00\n"s + converted("UTF-16BE", "k=1\n"), "s", "j",
                  "2", utf16be("[s]\n") + "\xDC\x00\x00\n"s + converted("UTF-16BE", "k=1\nj=2\n")},
        WriteCase{"LongValueWrittenWhole", "[s]\nk=1\n", "s", "k", k300Letters.substr(0, 254),
                  "[s]\nk=" + k300Letters.substr(0, 254) + "\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// Three edits on one GBK file: two replacements and one new key. The expected bytes are the UTF-8
// original with those three changes, converted to GBK, so every other byte must be unchanged.
TEST(SettingsWriteGbk, GbkFileStaysGbkAndKeepsOtherBytes) {
    TempFolder folder;
    const std::string path = folder.file("korvan.ini");
    writeBytes(path, gbk(kInstrumentIni));
    SettingsFile settings(path);

    ASSERT_TRUE(settings.write(kSection, "输出电缆长度", " 50"));
    ASSERT_TRUE(settings.write(kSection, "显示界面", "English"));
    ASSERT_TRUE(settings.write(kSection, "新键", "值"));

    std::string expected = kInstrumentIni;
    // "= 30m" is 5 bytes; it is replaced by "= 50", which keeps the leading blank of the written
    // value.
    expected.replace(expected.find("= 30m"), 5, "= 50");
    // "=中文" is 7 UTF-8 bytes: '=' plus two three-byte characters.
    expected.replace(expected.find("=中文"), 7, "=English");
    // The new key goes after the section's last non-blank line, before the blank line ahead of
    // [Linux].
    expected.replace(expected.find("\n\n[Linux]"), 1, "\n新键=值\n");
    EXPECT_EQ(readBytes(path), gbk(expected));
    EXPECT_EQ(settings.read(kSection, "新键"), "值");
    EXPECT_EQ(settings.read(kSection, "显示界面"), "English");
}

TEST(SettingsWriteRefused, LeavesFileUnchanged) {
    struct Case {
        const char* name;
        std::string section, key, value;
    };
    // Each case must be refused before anything is written. The cases are a value with no GBK
    // form, line breaks that would add lines, keys that contain '=' or start with '[' or ';', a
    // blank key or section, and invalid UTF-8.
    const Case cases[] = {
        {"NotInGbk", kSection, "显示界面", "😀"},
        {"LineBreakInValue", kSection, "显示界面", "x\r\n[Linux]\r\nSerialDevice=/dev/sda"},
        {"LineBreakInKey", kSection, "a\nb", "v"},
        {"EqualsInKey", kSection, "a=b", "v"},
        {"KeyLooksLikeSection", kSection, "[x]", "v"},
        {"KeyLooksLikeComment", kSection, ";x", "v"},
        {"EmptyKey", kSection, "  ", "v"},
        {"EmptySection", "", "k", "v"},
        {"InvalidUtf8Value", kSection, "显示界面", "\xC3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.file("korvan.ini");
        const std::string before = gbk(kInstrumentIni);
        writeBytes(path, before);
        EXPECT_FALSE(SettingsFile(path).write(c.section, c.key, c.value));
        EXPECT_EQ(readBytes(path), before);
        EXPECT_EQ(filesIn(folder.path()), 1u) << "temporary left";
    }
}

// Without a byte-order mark the encoding is guessed from the whole file, so
// an edit that would flip the guess is refused: every other line would read
// differently afterwards.
TEST(SettingsWriteRefused, EditThatWouldChangeHowTheFileIsRead) {
    struct Case {
        const char* name;
        std::string bytes, section, key, value;
    };
    const Case cases[] = {
        // Found by fuzzing: a UTF-8 file with one damaged value reads as GBK.
        // Overwriting that value would leave valid UTF-8, and the Chinese keys
        // would suddenly read as UTF-8.
        {"RepairingTheOnlyInvalidUtf8",
         kInstrumentIni +
             "[Devices]\nPowerOff=exit\xF3\xF5\xBA\x87\x8F\x90\x8D\x8BRoot=/media/usb\n",
         "Devices", "PowerOff", "30"},
        // 系统 is CF B5 CD B3 in GBK, which is also valid UTF-8 (U+03F5 U+0373):
        // written into an ASCII file it would read back as "ϵͳ".
        {"GbkValueThatIsValidUtf8", "[Linux]\nSerialDevice=/dev/ttyS1\n", "Linux", "Name", "系统"},
    };
    // The value is also read before and after, so a refusal leaves what read returns unchanged as
    // well as the bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.file("korvan.ini");
        writeBytes(path, c.bytes);
        const std::string before = SettingsFile(path).read(c.section, c.key, "<fallback>");
        EXPECT_FALSE(SettingsFile(path).write(c.section, c.key, c.value));
        EXPECT_EQ(readBytes(path), c.bytes);
        EXPECT_EQ(SettingsFile(path).read(c.section, c.key, "<fallback>"), before);
        EXPECT_EQ(filesIn(folder.path()), 1u) << "temporary left";
    }
}

// The damaged file above still takes edits that keep it read as GBK.
TEST(SettingsWriteGbk, DamagedUtf8FileTakesEditsThatKeepItsReading) {
    TempFolder folder;
    const std::string path = folder.file("korvan.ini");
    // The bytes after "exit" are not valid UTF-8, so the file is read as GBK; replacing Board
    // keeps those bytes, and the file is still read as GBK.
    const std::string bytes = "[Devices]\nBoard=sim\nPowerOff=exit\xF3\xF5\n";
    writeBytes(path, bytes);
    SettingsFile settings(path);
    ASSERT_TRUE(settings.write("Devices", "Board", "usb"));
    EXPECT_EQ(readBytes(path), "[Devices]\nBoard=usb\nPowerOff=exit\xF3\xF5\n");
    EXPECT_EQ(settings.read("Devices", "PowerOff", ""), "exit篚");  // F3 F5 in GBK
}

// An oversized file is refused for writing, just as it reads as empty, and its bytes stay as they
// were.
TEST(SettingsWriteRefused, OversizedFile) {
    TempFolder folder;
    const std::string path = folder.file("korvan.ini");
    const std::string before = "[s]\nk=v\n" + std::string(1024 * 1024, ';');
    writeBytes(path, before);
    EXPECT_FALSE(SettingsFile(path).write("s", "k", "w"));
    EXPECT_EQ(readBytes(path), before);
}

// Runs `action` in a child process, so that limits and identities set there
// stay there; its exit code is 0 when `action` returned true.
template <typename Action>
int exitCodeInChild(Action action) {
    // The action runs only in the child, and its result comes back through the exit status.
    const pid_t child = ::fork();
    // _exit skips atexit handlers and the flushing of stdio buffers inherited from the test
    // process.
    if (child == 0) ::_exit(action() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit code; it gives -1, which fails the caller's
    // EXPECT_EQ(code, 0).
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only the folder loses write permission; the file itself stays writable. A refused write
// therefore shows that the write needs the folder, for the temporary it creates and renames.
TEST(SettingsWriteRefused, UnwritableFolderLeavesFileUnchanged) {
    TempFolder folder;
    const std::string path = folder.file("korvan.ini");
    const std::string before = gbk(kInstrumentIni);
    writeBytes(path, before);
    ::chmod(path.c_str(), 0644);
    ::chmod(folder.path().c_str(), 0555);  // readable by all, writable by nobody but root

    // As an unprivileged user when the tests run as root.
    const int code = exitCodeInChild([&] {
        // Root ignores folder modes, so a run as root first drops to uid and gid 65534. setgid
        // must come before setuid, because after setuid the process could no longer change its
        // group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return false;
        SettingsFile settings(path);
        return settings.read(kSection, "显示界面") == "中文" &&
               !settings.write(kSection, "显示界面", "English");
    });
    EXPECT_EQ(code, 0) << "the file was readable and the write reported failure";
    EXPECT_EQ(readBytes(path), before);
}

// The write fails part-way into the temporary file: a file-size limit lets
// the first bytes through and refuses the rest, as a full disk would.
TEST(SettingsWriteRefused, FailureInTheTemporaryFileLeavesNoTrace) {
    TempFolder folder;
    const std::string path = folder.file("korvan.ini");
    const std::string before = gbk(kInstrumentIni);
    writeBytes(path, before);

    const int code = exitCodeInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);  // a refused write, not a killed process
        // A 16-byte size limit lets the temporary file begin but not finish. With SIGXFSZ ignored,
        // the write over the limit fails with EFBIG instead of killing the child.
        const rlimit limit{16, 16};
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
               !SettingsFile(path).write(kSection, "显示界面", "English");
    });
    EXPECT_EQ(code, 0) << "the write reported failure";
    EXPECT_EQ(readBytes(path), before);
    // The partly written temporary must have been removed, leaving only the settings file.
    EXPECT_EQ(filesIn(folder.path()), 1u) << "temporary left";
}

// The replacement file must take the old permission bits 0640, not whatever the process's defaults
// would give it.
TEST(SettingsWriteFile, KeepsPermissionBits) {
    TempFolder folder;
    const std::string path = folder.file("korvan.ini");
    writeBytes(path, "[s]\nk=1\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(SettingsFile(path).write("s", "k", "2"));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// The link is relative. The new bytes must land in real.ini, and korvan.ini must stay a link
// rather than become a regular file.
TEST(SettingsWriteFile, SymbolicLinkStaysALink) {
    TempFolder folder;
    const std::string target = folder.file("real.ini");
    const std::string link = folder.file("korvan.ini");
    writeBytes(target, "[s]\nk=1\n");
    std::filesystem::create_symlink("real.ini", link);
    ASSERT_TRUE(SettingsFile(link).write("s", "k", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(target), "[s]\nk=2\n");
}

// The write fails rather than creating the missing folders.
TEST(SettingsWriteFile, MissingFolderFails) {
    TempFolder folder;
    EXPECT_FALSE(SettingsFile(folder.file("no/such/korvan.ini")).write("s", "k", "v"));
}

// The system calls a settings write rests on, recorded in order; the one
// named `failing` fails as a full disk or a read-only folder would.
struct RecordedSteps {
    // Each step's name, in the order the code under test called it.
    std::vector<std::string> calls;
    // The name of the step to fail. No step is named by the default value, so by default every
    // step runs.
    std::string failing;

    // Records the step, then fails only the named one. It sets errno to ENOSPC so the caller sees
    // the error code a full disk would give.
    bool fails(const char* step) {
        calls.push_back(step);
        if (failing != step) return false;
        errno = ENOSPC;
        return true;
    }
    // Builds the steps in ReplaceSteps' order: write, flush file, rename, flush folder. Each
    // lambda captures this, so the RecordedSteps must outlive any SettingsFile given these steps.
    ReplaceSteps steps() {
        // Each lambda keeps a copy of the real steps, so a step that is not made to fail still
        // does its work on disk.
        const ReplaceSteps system = ReplaceSteps::system();
        return {
            [this, system](int fd, const void* data, std::size_t size) -> ssize_t {
                return fails("write") ? -1 : system.write(fd, data, size);
            },
            [this, system](int fd) { return fails("flush file") ? -1 : system.flushFile(fd); },
            [this, system](const char* from, const char* to) {
                return fails("rename") ? -1 : system.rename(from, to);
            },
            [this, system](int fd) { return fails("flush folder") ? -1 : system.flushFolder(fd); },
        };
    }
};

// Each step runs once and in this order. The folder is flushed after the rename so that the new
// name is recorded on disk too.
TEST(SettingsWriteSteps, WriteFlushRenameThenFlushTheFolder) {
    TempFolder folder;
    // folder.write creates the file and returns its path.
    const std::string path = folder.write("korvan.ini", "[s]\r\nk=old\r\n");
    RecordedSteps recorded;
    SettingsFile settings(path, recorded.steps());
    ASSERT_TRUE(settings.write("s", "k", "new"));
    EXPECT_EQ(recorded.calls,
              (std::vector<std::string>{"write", "flush file", "rename", "flush folder"}));
    EXPECT_EQ(readBytes(path), "[s]\r\nk=new\r\n");
}

TEST(SettingsWriteSteps, EachStepFailingInTurnKeepsTheEarlierFile) {
    const struct {
        const char* failing;
        bool written;
        const char* content;
    } cases[] = {
        {"write", false, "[s]\r\nk=old\r\n"},
        {"flush file", false, "[s]\r\nk=old\r\n"},
        {"rename", false, "[s]\r\nk=old\r\n"},
        // Renamed already: the new value is in place, only its name may not
        // yet survive a power cut.
        {"flush folder", true, "[s]\r\nk=new\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        TempFolder folder;
        const std::string path = folder.write("korvan.ini", "[s]\r\nk=old\r\n");
        // Brace initialisation leaves calls empty and names this case's step as the one to fail.
        RecordedSteps recorded{{}, c.failing};
        SettingsFile settings(path, recorded.steps());
        // A failure before or at the rename reports false and leaves the old bytes. A failed
        // folder flush still reports true.
        EXPECT_EQ(settings.write("s", "k", "new"), c.written);
        EXPECT_EQ(readBytes(path), c.content);
        // No temporary file is left beside it.
        const auto entries = std::distance(std::filesystem::directory_iterator(folder.path()),
                                           std::filesystem::directory_iterator());
        // Exactly one entry means the temporary was either removed or renamed onto the settings
        // file.
        EXPECT_EQ(entries, 1);
    }
}

}  // namespace
}  // namespace korvan::services
