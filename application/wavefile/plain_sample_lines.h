#pragma once
// The common sample line, taken sixteen bytes at a time: two or three fields
// of one to three plain digits, commas between them, CR LF or LF after them
// ("118,106,0\r\n"). Nearly every line of a real file has this form; every
// other line (a sign, a fraction, an exponent, blanks, longer numbers, a
// damaged field) is left to the caller's field-by-field reading.
//
// Converter readings are 0..255, so these lines are all a full load reads: the
// per-byte reading of the general rules costs several times the file's own
// read, while one vector step per line is close to it.

#include <cstddef>
#include <cstdint>

namespace korvan::wavefile {

struct PlainLineTarget {
    std::int32_t* waveA;
    std::int32_t* waveB;
    // The spare word of the last line taken (three columns only).
    std::int32_t* spare;
};

// Whether this processor has the byte shuffle the vector reading needs; where
// it has not, readPlainSampleLines takes nothing and everything goes the
// general way.
bool plainSampleLinesInVectors();

// Takes plain lines from p on, for sample indexes k..last, and stops before
// the first line of another form, at `end` or after index `last`. Returns the
// number of lines taken; p is moved past them. `end` is the end of whole
// lines (the last byte before it is a line end), and the 15 bytes after it
// must be readable (they are loaded, never used).
template <int Columns>
std::size_t readPlainSampleLines(const char*& p, const char* end, std::size_t k, std::size_t last,
                                 const PlainLineTarget& into);

}  // namespace korvan::wavefile
