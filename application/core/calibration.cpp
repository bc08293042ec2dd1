/*
 * Reads the calibration data file and sets the output-cable correction from it. LoadCalibration
 * builds the path and reads the file through readSmallFile, capped at MaxFileBytes.
 * parseCalibration then cuts the bytes into fields with splitFields and groups each eight fields
 * into a CalRecord of four text/number pairs, checking every number with parseInt16. Any failure
 * comes back as error text rather than an exception. LoadCalibration picks OutCableCoef by Method:
 * from the file's last record for methods 1, 3 and 4, or from the settings coefficients for method
 * 2.
 */
#include "core/calibration.h"

#include <charconv>
#include <cmath>

#include "core/ini_values.h"
#include "services/small_file.h"
#include "services/text_encoding.h"

namespace korvan::app {

namespace {

// Generous for 5001 records of short texts; anything larger is not this file.
constexpr std::size_t MaxFileBytes = 4u << 20;

// line is the line on which the field starts, even for a quoted field that spans lines; error
// messages quote it.
struct Field {
    std::string text;
    int line;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Splits the bytes into fields: commas separate fields, a line end ends the
// last field of its line, blank lines hold none. A quoted field runs to its
// closing quote (commas and line ends inside it belong to it); anything after
// the closing quote up to the next separator is ignored, as the design's
// reader does.
std::vector<Field> splitFields(std::string_view bytes) {
    std::vector<Field> fields;
    std::size_t i = 0;
    int line = 1;
    bool fieldExpected = false;  // a comma was seen, so a field follows even if empty
    // A CR LF pair counts as one line end; a lone CR or a lone LF also ends a line.
    const auto newline = [&] {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        ++i;
        ++line;
    };
    while (i < bytes.size()) {
        while (i < bytes.size() && isBlank(bytes[i])) ++i;
        if (i >= bytes.size()) break;
        // A line end right after a comma is not skipped: the else branch then stops at once and
        // records an empty field. "a,\nb" gives a, "", b, while "a\nb" gives a, b.
        if (isLineEnd(bytes[i]) && !fieldExpected) {
            newline();
            continue;
        }
        Field field{{}, line};
        if (bytes[i] == '"') {
            // An unclosed quote takes everything to the end of the bytes. Only '\n' bytes inside
            // the quote advance the line count.
            const std::size_t close = bytes.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? bytes.size() : close;
            field.text.assign(bytes.substr(i + 1, end - i - 1));
            for (char c : field.text)
                if (c == '\n') ++line;
            i = close == std::string_view::npos ? bytes.size() : close + 1;
            while (i < bytes.size() && bytes[i] != ',' && !isLineEnd(bytes[i])) ++i;
        } else {
            const std::size_t start = i;
            while (i < bytes.size() && bytes[i] != ',' && !isLineEnd(bytes[i])) ++i;
            field.text = services::trimBlanks(bytes.substr(start, i - start));
        }
        fields.push_back(std::move(field));
        // A comma that is the very last byte sets this, but the loop then ends, so it adds no
        // empty field.
        fieldExpected = i < bytes.size() && bytes[i] == ',';
        if (fieldExpected) ++i;
    }
    return fields;
}

// from_chars accepts no leading '+', so it is stripped here; a lone "+" or "" fails. The whole
// text must be used ("12a" fails), and a value outside -32768..32767 sets ec and fails.
bool parseInt16(std::string_view text, std::int16_t& out) {
    text = services::trimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

CalibrationRead parseCalibration(std::string_view bytes) {
    CalibrationRead result;
    const std::vector<Field> fields = splitFields(bytes);
    // The checks run in this order: no fields, then a partial record, then too many records. Each
    // returns with no records.
    if (fields.empty()) {
        result.error = "holds no record";
        return result;
    }
    // For example, 17 fields leave 17 % 8 = 1, so the message says the last record has 1 of its 8
    // fields.
    if (fields.size() % 8 != 0) {
        result.error = "ends inside a record: the last record has " +
                       std::to_string(fields.size() % 8) + " of its 8 fields";
        return result;
    }
    if (fields.size() / 8 > CalibrationMaxRecords) {
        result.error = "holds more than " + std::to_string(CalibrationMaxRecords) + " records";
        return result;
    }
    // Record r takes fields r*8 .. r*8+7, with pair p's text at 2p and its number at 2p+1. Record
    // 1, pair 2 uses fields 12 and 13.
    for (std::size_t r = 0; r < fields.size() / 8; ++r) {
        CalRecord record;
        for (std::size_t pair = 0; pair < 4; ++pair) {
            const Field& text = fields[r * 8 + pair * 2];
            const Field& number = fields[r * 8 + pair * 2 + 1];
            record.text[pair] = text.text;
            if (!parseInt16(number.text, record.value[pair])) {
                result.error = "line " + std::to_string(number.line) + ": \"" + number.text +
                               "\" is not a whole number from -32768 to 32767";
                // One bad number voids the whole file: no partial record list is returned
                // alongside an error.
                result.records.clear();
                return result;
            }
        }
        result.records.push_back(std::move(record));
    }
    return result;
}

CalibrationRead readCalibrationFile(const std::string& path) {
    const services::SmallFileRead file = services::readSmallFile(path, MaxFileBytes);
    using Status = services::SmallFileRead::Status;
    CalibrationRead result;
    switch (file.status) {
        case Status::Ok:
            return parseCalibration(file.bytes);
        case Status::Missing:
            result.error = "is missing";
            break;
        case Status::TooLarge:
            result.error = "is larger than " + std::to_string(MaxFileBytes) + " bytes";
            break;
        case Status::Unreadable:
            result.error = "cannot be read";
            break;
    }
    return result;
}

std::string calibrationFilePath(const std::string& appFolder) {
    return appFolder + "/" + CalibrationFileName;
}

// The rounding is roundToInt16's. When it gives no value, the correction is 0 and the coefficient
// is logged if a sink is set.
std::int16_t cableCorrectionNs(float coefficient, const LogSink& log) {
    if (const auto ns = roundToInt16(coefficient)) return *ns;
    if (log)
        log("output-cable coefficient " + std::to_string(coefficient) +
            " does not fit a 16-bit number of nanoseconds; using 0 ns");
    return 0;
}

void LoadCalibration(Instrument& state, const std::string& appFolder, const LogSink& log) {
    const std::string path = calibrationFilePath(appFolder);
    const CalibrationRead read = readCalibrationFile(path);
    // The log line says whether the unusable file actually costs this method its correction.
    const bool usesFile = state.Method == 1 || state.Method == 3 || state.Method == 4;
    if (!read.ok() && log) {
        log("calibration file " + path + " " + read.error +
            (usesFile ? "; output-cable correction set to 0 ns" : "; not needed by this method"));
    }
    switch (state.Method) {
        case 1:
        case 3:
        case 4: {
            // Value 1 for method 1, value 3 for method 3, value 4 for method 4.
            const std::size_t pair =
                state.Method == 1 ? 0 : static_cast<std::size_t>(state.Method - 1);
            state.OutCableCoef = read.ok() ? read.records.back().value[pair] : 0;
            break;
        }
        case 2: {
            // Lengths 30 and 50 pick their own coefficients. Every other length, 5 included, uses
            // the 5 m coefficient and writes OutCableLen back as 5.
            float coefficient = state.OutCable5Coef;
            if (state.OutCableLen == 30) {
                coefficient = state.OutCable30Coef;
            } else if (state.OutCableLen == 50) {
                coefficient = state.OutCable50Coef;
            } else {
                state.OutCableLen = 5;
            }
            state.OutCableCoef = cableCorrectionNs(coefficient, log);
            break;
        }
        // Other methods keep their OutCableCoef, although the file was still read and any problem
        // logged.
        default:
            break;
    }
}

}  // namespace korvan::app
