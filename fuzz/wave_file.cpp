// libFuzzer target for the wave file reader and CountFileColumns. The first
// byte chooses the column count (2, 3, or a refused one) and how many sample
// lines to read (0..15), so that whole reads succeed on small inputs; the rest
// is the file. Nothing may crash, and a header that reads must be written and
// read back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wavefile/wave_reader.h"
#include "wavefile/wave_writer.h"

namespace wf = korvan::wavefile;

namespace {

bool sameHeader(const wf::WaveHeader& a, const wf::WaveHeader& b) {
    return a.Method == b.Method && a.Velocity == b.Velocity && a.LScope == b.LScope &&
           a.TraceBaseline == b.TraceBaseline && a.FaultDistance == b.FaultDistance &&
           a.SampleInterval == b.SampleInterval && a.TestDate == b.TestDate &&
           a.SpareText == b.SpareText && a.WaveBShown == b.WaveBShown && a.SpareFlag == b.SpareFlag;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int columns = 1 + (data[0] & 3);
    const std::size_t lines = data[0] >> 4;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::int16_t counted = wf::countFileColumns(file);
    if (counted < 0) std::abort();

    // Arrays for the few lines read, not the 65,537 of a full read.
    wf::WaveRecord record{{}, wf::Wave(16, 0), wf::Wave(16, 0), 0};
    wf::WaveFileReader reader = wf::WaveFileReader::fromBytes(file);
    const wf::ReadResult header = reader.readHeader(record.header);
    if (!header.ok()) {
        if (header.message.empty()) std::abort();
        return 0;
    }
    const wf::ReadResult samples = reader.readSamples(lines, columns, record);
    if (!samples.ok() && samples.message.empty()) std::abort();
    if ((columns == 1 || columns == 4) && samples.ok()) std::abort();

    // A header that reads must be writable, and once written it must read
    // back to the same text: reals keep their 15 digits through a pass, while
    // the first pass may round a longer real of the input.
    if (wf::unwritableField(record.header)) return 0;
    std::string once;
    wf::appendHeaderLine(once, record.header);
    wf::WaveHeader first;
    if (!wf::WaveFileReader::fromBytes(once).readHeader(first).ok()) std::abort();
    std::string twice;
    wf::appendHeaderLine(twice, first);
    wf::WaveHeader second;
    if (!wf::WaveFileReader::fromBytes(twice).readHeader(second).ok()) std::abort();
    if (!sameHeader(first, second) || once != twice) std::abort();
    return 0;
}
