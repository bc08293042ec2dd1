/*
 * Helpers that build a flat synthetic record with a launch pulse and an optional echo. They render
 * it through wavefile's appendWaveFile, save it into a temporary folder, and run the korvanwave
 * command in the same process while capturing its output and error streams.
 */
#include "wave_files.h"

#include "command_line.h"
#include "wavefile/wave_writer.h"

namespace korvan::wavetool::testing {

namespace wf = wavefile;

wf::WaveRecord syntheticRecord(std::size_t echoAfterLaunch, std::int32_t echo) {
    wf::WaveRecord r;
    r.header.Method = 1;
    r.header.Velocity = 160;
    r.header.LScope = 1000;
    r.header.SampleInterval = 12.5;
    r.header.TestDate = "12-14-2026";
    r.header.FaultDistance = 300;
    // Fills samples 1 to SampleLines; index 0 is left as the record's default. With the defaults,
    // the launch is +60 on samples 25 to 40 and the echo is -40 on samples 325 to 354. When the
    // two ranges overlap, their offsets add.
    for (std::size_t k = 1; k <= wf::SampleLines; ++k) {
        std::int32_t v = FlatLevel;
        if (k >= StoredLaunch && k < StoredLaunch + 16) v += 60;
        if (k >= StoredLaunch + echoAfterLaunch && k < StoredLaunch + echoAfterLaunch + 30)
            v += echo;
        r.WaveA[k] = v;
        r.WaveB[k] = FlatLevel;
    }
    return r;
}

std::string fileText(const wf::WaveRecord& record) {
    std::string text;
    wf::appendWaveFile(text, record);
    return text;
}

std::string writeWave(const test_support::TempFolder& folder, const std::string& name,
                      const wf::WaveRecord& record) {
    return folder.write(name, fileText(record));
}

Answer run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Answer a;
    // status starts at -1 and is replaced by the value runKorvanwave returns.
    a.status = runKorvanwave(args, {out, err});
    a.out = out.str();
    a.err = err.str();
    return a;
}

}  // namespace korvan::wavetool::testing
