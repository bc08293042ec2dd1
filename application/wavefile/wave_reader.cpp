/*
 * Reads the wave file text: a header line of ten comma-separated fields, then sample lines of two
 * or three integer columns. Samples go from index 1 of WaveA and WaveB, and the third column goes
 * to SpareWord. WaveFileReader takes its lines from a LineSource fed by a file descriptor or by a
 * byte view. readHeader runs before readSamples so that linesRead_ counts the header and faults
 * are reported by file line. Each sample line is tried by the vector reader when
 * plainSampleLinesInVectors allows it, then by plainSampleLine, then by FieldCursor and the
 * general field rules, which also word the failure. fail turns each failure into a ReadResult,
 * ranking an open error, then a read error, above the kind asked for.
 */
#include "wavefile/wave_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "wavefile/file_descriptor.h"
#include "wavefile/number_text.h"
#include "wavefile/plain_sample_lines.h"

namespace korvan::wavefile {

namespace {

constexpr std::size_t HeaderLine = 1;
constexpr std::string_view True = "#TRUE#";
constexpr std::string_view False = "#FALSE#";

// The fields of one line, left to right. A quoted field runs to its closing
// quote, commas included; an unquoted one to the next comma.
class FieldCursor {
  public:
    // The cursor keeps only a view, so the line's bytes must outlive it.
    explicit FieldCursor(std::string_view line) : line_(line) {}

    struct Field {
        std::string_view text;
        bool quoted = false;
    };

    // False when the line has no field left, or a quoted field is not closed
    // or is followed by anything but blanks before the comma.
    bool next(Field& field) {
        // done_ is set once a field reaches the line's end, so a trailing comma yields one more,
        // empty, field: "a," gives "a" then "".
        if (done_) return false;
        if (pos_ < line_.size() && line_[pos_] == '"') {
            // The first quote after the opening one closes the field, and a doubled quote is no
            // escape. With "a""b" the field closes after a, and the next quote fails the comma
            // check.
            const std::size_t close = line_.find('"', pos_ + 1);
            if (close == std::string_view::npos) return false;
            field = {line_.substr(pos_ + 1, close - pos_ - 1), true};
            pos_ = close + 1;
            while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
            if (pos_ < line_.size() && line_[pos_] != ',') return false;
        } else {
            // find gives npos when no comma is left; min turns it into the line's end, so substr
            // takes the rest.
            const std::size_t comma = std::min(line_.find(',', pos_), line_.size());
            field = {line_.substr(pos_, comma - pos_), false};
            pos_ = comma;
        }
        // A field that ends at the line's end is the last one; otherwise the comma is stepped over
        // and the next call starts after it.
        if (pos_ < line_.size())
            ++pos_;  // the comma
        else
            done_ = true;
        return true;
    }
    // True only after the field that reached the line's end was taken; the callers use it to
    // detect fields beyond the expected count.
    bool atEnd() const { return done_; }

  private:
    std::string_view line_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

// Shows at most 40 bytes of a field, with ... after them when longer, so a long line does not
// flood the message.
std::string quoteForLog(std::string_view text) {
    constexpr std::size_t Shown = 40;
    std::string out = "\"";
    out.append(text.substr(0, Shown));
    if (text.size() > Shown) out += "...";
    return out + "\"";
}

// The conversions of the header's field types; each names what it expected.
std::optional<double> realField(const FieldCursor::Field& f) {
    // A number in quotes is refused, so 1,"160" is damaged though 160 is a number.
    if (f.quoted) return std::nullopt;
    return parseReal(f.text);
}
std::optional<std::int16_t> int16Field(const FieldCursor::Field& f) {
    const auto real = realField(f);
    // An empty result from the rounding makes the field damaged, as with 40000 for the 16-bit
    // method code.
    return real ? roundToInt16(*real) : std::nullopt;
}
std::optional<std::int32_t> int32Field(const FieldCursor::Field& f) {
    const auto real = realField(f);
    return real ? roundToInt32(*real) : std::nullopt;
}
std::optional<bool> boolField(const FieldCursor::Field& f) {
    if (f.quoted) return std::nullopt;
    // Only the exact texts with their # marks count, so a bare TRUE is damaged.
    if (f.text == True) return true;
    if (f.text == False) return false;
    return std::nullopt;
}
// A text is taken without its quotes. An unquoted one is taken as it stands,
// unless it holds a quote, which no writer of the format can produce.
std::optional<std::string> textField(const FieldCursor::Field& f) {
    if (!f.quoted && f.text.find('"') != std::string_view::npos) return std::nullopt;
    return std::string(f.text);
}

// Sample lines are nearly always unsigned integers of three digits or fewer
// ("118,0,0"): converter readings are 0..255. These read one such integer of
// up to nine digits and stop at the first byte after it; anything else (a
// sign, a fraction, an exponent, blanks, more digits) is left to the general
// field rules. The caller's data ends with '\n', so the digits end inside it.
inline unsigned digitAt(const char* p) {
    // Subtracting '0' in unsigned arithmetic wraps every byte below '0' to a large value, so the
    // single test > 9 rejects any non-digit.
    return static_cast<unsigned char>(*p) - unsigned{'0'};
}

inline bool plainInt32(const char*& p, std::int32_t& value) {
    // One, two and three digits are unrolled. p moves past the digits only on success, so a false
    // return leaves it at the field's start for the general rules.
    std::uint32_t v = digitAt(p);
    if (v > 9) return false;
    unsigned d = digitAt(p + 1);
    if (d > 9) {
        p += 1;
    } else {
        v = v * 10 + d;
        d = digitAt(p + 2);
        if (d > 9) {
            p += 2;
        } else {
            v = v * 10 + d;
            const char* q = p + 3;
            // Longer numbers, up to nine digits, which always fit.
            for (; (d = digitAt(q)) <= 9; ++q) {
                // q - p reaches 9 at the tenth digit, so at most nine digits are taken. 999999999
                // fits an int32_t, and 2147483647 goes to the general rules.
                if (q - p >= 9) return false;
                v = v * 10 + d;
            }
            p = q;
        }
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

// spare stays 32-bit so a nine-digit third column can be read before plainSampleLine checks the
// 16-bit range.
struct SampleValues {
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t spare = 0;
};

// Fast form of one sample line, advancing p past its line end on success.
template <int Columns>
inline bool plainSampleLine(const char*& p, SampleValues& v) {
    const char* q = p;
    // Each column must be followed directly by a comma. A blank or sign anywhere sends the whole
    // line to the general rules.
    if (!plainInt32(q, v.a) || *q != ',') return false;
    ++q;
    if (!plainInt32(q, v.b)) return false;
    if constexpr (Columns == ColumnsWithSpareWord) {
        if (*q != ',') return false;
        ++q;
        // A value above 32767 fails the fast path and is then refused by generalSampleLine, whose
        // message names the spare word.
        if (!plainInt32(q, v.spare) || v.spare > std::numeric_limits<std::int16_t>::max())
            return false;
    }
    // One CR may stand before the LF. A CR with no LF after it fails, which sends a bare CR line
    // end to the general rules.
    if (*q == '\r') ++q;
    if (*q != '\n') return false;
    // p moves only when the whole line, its line end included, has been taken.
    p = q + 1;
    return true;
}

// One sample line by the general field rules; the reason when it fails, and
// then v stays as it was.
std::optional<std::string> generalSampleLine(std::string_view line, int columns,
                                             SampleValues& out) {
    // Works on a copy, so a failure partway leaves out, and through it the record, as it was.
    SampleValues v = out;
    // Removes only the CR of a CR LF end; the LF is not part of the line handed in.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    FieldCursor cursor(line);
    FieldCursor::Field field;
    for (int c = 0; c < columns; ++c) {
        if (!cursor.next(field))
            return "has " + std::to_string(c) + " fields where " + std::to_string(columns) +
                   " are expected";
        // Column index 2 is the spare word, a 16-bit field; 0 and 1 are waves A and B.
        if (c == 2) {
            const auto spare = int16Field(field);
            if (!spare) return "spare word " + quoteForLog(field.text) + " is not a 16-bit integer";
            v.spare = *spare;
        } else {
            const auto sample = int32Field(field);
            if (!sample)
                return std::string(c == 0 ? "wave A" : "wave B") + " sample " +
                       quoteForLog(field.text) + " is not a 32-bit integer";
            (c == 0 ? v.a : v.b) = *sample;
        }
    }
    // Checked after the expected columns, so "1,2,3,4" read as three columns fails with more than
    // 3 fields.
    if (!cursor.atEnd()) return "has more than " + std::to_string(columns) + " fields";
    out = v;
    return std::nullopt;
}

// The descriptor is shared with the lambda, so it stays open while any copy of the fill lives. A
// descriptor that never opened reads as an empty source.
LineSource::Fill fileFill(std::shared_ptr<FileDescriptor> fd) {
    return [fd](std::span<char> into) -> std::ptrdiff_t {
        if (!fd->valid()) return 0;
        for (;;) {
            const ssize_t got = ::read(fd->get(), into.data(), into.size());
            // A read cut short by a signal is tried again. Any other result, including -1 with its
            // errno, goes back to the LineSource.
            if (got >= 0 || errno != EINTR) return got;
        }
    };
}

LineSource::Fill memoryFill(std::string_view bytes) {
    // mutable lets each call drop what it has copied from its own view, so successive calls walk
    // the bytes. The bytes are viewed, not copied, so they must outlive the reader.
    return [bytes](std::span<char> into) mutable -> std::ptrdiff_t {
        const std::size_t n = std::min(into.size(), bytes.size());
        std::memcpy(into.data(), bytes.data(), n);
        bytes.remove_prefix(n);
        return static_cast<std::ptrdiff_t>(n);
    };
}

// The file's lines, or why it cannot be opened.
std::pair<LineSource, std::string> openedFile(const std::filesystem::path& path,
                                              std::size_t chunkBytes) {
    auto fd = std::make_shared<FileDescriptor>(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string error;
    // errno is read right after open, before another call can change it. A failed open still
    // yields a LineSource, which reads nothing.
    if (!fd->valid()) error = std::string("cannot open: ") + std::strerror(errno);
    return {LineSource(fileFill(std::move(fd)), chunkBytes), std::move(error)};
}

}  // namespace

WaveFileReader::WaveFileReader(LineSource source, std::string openError)
    : source_(std::move(source)), openError_(std::move(openError)) {}

// openedFile runs once, and its pair goes through the next constructor to the two-argument one,
// with both parts moved.
WaveFileReader::WaveFileReader(const std::filesystem::path& path, std::size_t chunkBytes)
    : WaveFileReader(openedFile(path, chunkBytes)) {}

WaveFileReader::WaveFileReader(std::pair<LineSource, std::string> opened)
    : WaveFileReader(std::move(opened.first), std::move(opened.second)) {}

// The chunk size is bytes.size() + 1 while below FullReadChunk, so it is never 0, even for empty
// input.
WaveFileReader WaveFileReader::fromBytes(std::string_view bytes) {
    return WaveFileReader(LineSource(memoryFill(bytes), std::min(FullReadChunk, bytes.size() + 1)),
                          {});
}

ReadResult WaveFileReader::fail(ReadFailure failure, std::size_t line, std::string message) const {
    if (!openError_.empty()) return {ReadFailure::CannotOpen, 0, openError_};
    if (source_.failed()) return {ReadFailure::Unreadable, line, source_.error()};
    return {failure, line, std::move(message)};
}

ReadResult WaveFileReader::readHeader(WaveHeader& into) {
    std::string_view line;
    if (!openError_.empty() || !source_.nextLine(line))
        return fail(ReadFailure::ShortFile, HeaderLine, "the file is empty");
    ++linesRead_;
    // The fields in file order, each put into the record as soon as it is read.
    struct Field {
        const char* name;
        const char* type;
        bool (*take)(const FieldCursor::Field&, WaveHeader&);
    };
    // Each take stores its field only when it converts, so fields before a fault stay in into and
    // later ones keep their earlier values.
    static constexpr Field fields[] = {
        {"method code", "a 16-bit integer",
         [](const FieldCursor::Field& f, WaveHeader& h) {
             const auto v = int16Field(f);
             return v ? (h.Method = *v, true) : false;
         }},
        {"velocity", "a number",
         [](const FieldCursor::Field& f, WaveHeader& h) {
             const auto v = realField(f);
             return v ? (h.Velocity = *v, true) : false;
         }},
        {"display range", "a 32-bit integer",
         [](const FieldCursor::Field& f, WaveHeader& h) {
             const auto v = int32Field(f);
             return v ? (h.LScope = *v, true) : false;
         }},
        {"trace baseline", "a 32-bit integer",
         [](const FieldCursor::Field& f, WaveHeader& h) {
             const auto v = int32Field(f);
             return v ? (h.TraceBaseline = *v, true) : false;
         }},
        {"fault distance", "a number",
         [](const FieldCursor::Field& f, WaveHeader& h) {
             const auto v = realField(f);
             return v ? (h.FaultDistance = *v, true) : false;
         }},
        {"sample interval", "a number",
         [](const FieldCursor::Field& f, WaveHeader& h) {
             const auto v = realField(f);
             return v ? (h.SampleInterval = *v, true) : false;
         }},
        {"test date", "a text",
         [](const FieldCursor::Field& f, WaveHeader& h) {
             auto v = textField(f);
             return v ? (h.TestDate = std::move(*v), true) : false;
         }},
        {"spare text", "a text",
         [](const FieldCursor::Field& f, WaveHeader& h) {
             auto v = textField(f);
             return v ? (h.SpareText = std::move(*v), true) : false;
         }},
        {"wave B flag", "#TRUE# or #FALSE#",
         [](const FieldCursor::Field& f, WaveHeader& h) {
             const auto v = boolField(f);
             return v ? (h.WaveBShown = *v, true) : false;
         }},
        {"spare flag", "#TRUE# or #FALSE#",
         [](const FieldCursor::Field& f, WaveHeader& h) {
             const auto v = boolField(f);
             return v ? (h.SpareFlag = *v, true) : false;
         }},
    };
    FieldCursor cursor(line);
    FieldCursor::Field f;
    // A missing field is named by the first one absent: a nine-field header fails before the spare
    // flag.
    for (const Field& field : fields) {
        if (!cursor.next(f))
            return fail(ReadFailure::Damaged, HeaderLine,
                        std::string("the header ends before the ") + field.name);
        if (!field.take(f, into))
            return fail(ReadFailure::Damaged, HeaderLine,
                        std::string("the ") + field.name + " " + quoteForLog(f.text) + " is not " +
                            field.type);
    }
    // An eleventh field leaves the cursor short of its end.
    if (!cursor.atEnd())
        return fail(ReadFailure::Damaged, HeaderLine, "the header has more than ten fields");
    return {};
}

ReadResult WaveFileReader::readSamples(std::size_t lines, int columns, WaveRecord& into) {
    // These checks come before any line is taken, so a refused call reads nothing and leaves the
    // record unchanged.
    if (columns != ColumnsWithSpareWord && columns != ColumnsWithoutSpareWord)
        return fail(ReadFailure::Damaged, 0,
                    "sample lines have 2 or 3 columns, not " + std::to_string(columns));
    if (lines > SampleLines)
        return fail(ReadFailure::ShortFile, 0,
                    std::to_string(lines) + " sample lines are needed; a wave file holds " +
                        std::to_string(SampleLines));
    // Index 0 is unused, so reading lines samples needs arrays of at least lines + 1 slots.
    if (into.WaveA.size() <= lines || into.WaveB.size() <= lines)
        return fail(ReadFailure::Damaged, 0, "the record's arrays are too short");
    // fail puts the open error in place of the empty message.
    if (!openError_.empty()) return fail(ReadFailure::CannotOpen, 0, {});

    // The column count becomes a template argument, so the third-column code is kept or dropped at
    // compile time.
    return columns == ColumnsWithSpareWord ? readSampleLines<ColumnsWithSpareWord>(lines, into)
                                           : readSampleLines<ColumnsWithoutSpareWord>(lines, into);
}

template <int Columns>
ReadResult WaveFileReader::readSampleLines(std::size_t lines, WaveRecord& into) {
    std::int32_t* const waveA = into.WaveA.data();
    std::int32_t* const waveB = into.WaveB.data();
    SampleValues v;
    // Starting from the record's spare word means a read that stores no line, or a general line
    // that fails, leaves SpareWord as it was.
    v.spare = into.SpareWord;
    std::size_t k = 1;
    // Sample line k is file line 1 + k, as the header counts as line 1.
    const auto fileLine = [&] { return linesRead_ + k; };
    const bool vectors = plainSampleLinesInVectors();
    const PlainLineTarget plainTarget{waveA, waveB, &v.spare};
    ReadResult result;
    while (k <= lines) {
        // An empty block means the source has no more lines, and the read ends as ShortFile at
        // sample k's file line. plainSampleLine and the memchr below read up to a '\n' without a
        // bound, so they rely on the block ending with one.
        const std::string_view block = source_.lines();
        if (block.empty()) {
            result = fail(ReadFailure::ShortFile, fileLine(),
                          "the file ends after " + std::to_string(k - 1) + " of " +
                              std::to_string(lines) + " sample lines");
            break;
        }
        const char* p = block.data();
        const char* const end = block.data() + block.size();
        while (p < end && k <= lines) {
            if (vectors) {
                // The vector reader takes plain lines while it can and adds their count to k,
                // moving p past them. It stops at a line it cannot take, which the rules below
                // then handle.
                k += readPlainSampleLines<Columns>(p, end, k, lines, plainTarget);
                // Leaves to fetch the next block or to finish; otherwise p is at a line the vector
                // reader left.
                if (p == end || k > lines) break;
            }
            if (!plainSampleLine<Columns>(p, v)) {
                const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
                const std::string_view line(p, lf - p);
                if (const auto problem = generalSampleLine(line, Columns, v)) {
                    // Marks the bytes before the failing line as used, so the source stands at
                    // that line.
                    source_.consume(p - block.data());
                    result = fail(ReadFailure::Damaged, fileLine(),
                                  "sample line " + std::to_string(k) + " " + quoteForLog(line) +
                                      " " + *problem);
                    break;
                }
                p = lf + 1;
            }
            // Both paths leave the line's values in v, and slot k gets them only once the whole
            // line is accepted.
            waveA[k] = v.a;
            waveB[k] = v.b;
            ++k;
        }
        if (!result.ok()) break;
        // Tells the source how many bytes of the block were used before the next block is asked
        // for.
        source_.consume(p - block.data());
    }
    if constexpr (Columns == ColumnsWithSpareWord)
        if (k > 1) into.SpareWord = static_cast<std::int16_t>(v.spare);
    // Only stored lines are counted: 49 good lines and then a fault add 49.
    linesRead_ += k - 1;
    return result;
}

ReadResult readWaveFile(const std::filesystem::path& path, int columns, WaveRecord& into) {
    // The path constructor opens the file; an open failure comes out of readHeader as CannotOpen.
    WaveFileReader reader(path);
    if (ReadResult r = reader.readHeader(into.header); !r.ok()) return r;
    return reader.readSamples(SampleLines, columns, into);
}

namespace {

std::int16_t countColumns(LineSource& source) {
    std::string_view line;
    // No first line, as in an empty or unreadable source, counts 0.
    if (!source.nextLine(line)) return 0;
    // Line 2 when there is one; a one-line file is judged by its only line.
    source.nextLine(line);
    if (source.failed() || line.empty() || source.atEnd()) return 0;
    const auto commas = std::count(line.begin(), line.end(), ',');
    // Fields are commas plus one: "118,0,0" has 2 commas and 3 columns. 32767 commas or more give
    // 0, since the count would not fit an int16_t.
    return commas < std::numeric_limits<std::int16_t>::max() ? static_cast<std::int16_t>(commas + 1)
                                                             : std::int16_t{0};
}

}  // namespace

std::int16_t CountFileColumns(const std::filesystem::path& path) {
    auto fd = std::make_shared<FileDescriptor>(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // A file that cannot be opened counts 0, with no message.
    if (!fd->valid()) return 0;
    LineSource source(fileFill(fd), 4096);
    return countColumns(source);
}

std::int16_t countFileColumns(std::string_view bytes) {
    LineSource source(memoryFill(bytes), 4096);
    return countColumns(source);
}

std::optional<std::size_t> previewSampleLines(std::int32_t LScope, double Velocity,
                                              double SampleInterval) {
    // LScope × 2000 is taken in 64 bits and must fit 32 bits: 640 gives 1,280,000.
    const std::int64_t product = std::int64_t{LScope} * 2000;
    if (product < std::numeric_limits<std::int32_t>::min() ||
        product > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    // A zero velocity or interval would divide by zero, so it gives no count.
    if (Velocity == 0 || SampleInterval == 0) return std::nullopt;
    // With LScope 640, velocity 160 and interval 12.5, 2 × 1,280,000 / 160 / 12.5 = 1280 lines.
    // nearbyint rounds by the current rounding mode.
    const double n = std::nearbyint(2.0 * static_cast<double>(product) / Velocity / SampleInterval);
    if (!std::isfinite(n) || n > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    // Zero or a negative result, as from a negative velocity, gives 0 lines.
    if (n <= 0) return std::size_t{0};
    return static_cast<std::size_t>(n);
}

}  // namespace korvan::wavefile
