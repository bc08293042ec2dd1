#pragma once
// Small helpers of the wave file tests: a scratch folder, a record with a
// distinct value in every field, and file texts made line by line.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "wavefile/wave_record.h"

namespace korvan::wavefile::testing {

// A fresh folder under the system's temporary folder, removed with its content.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "korvan-wavefile-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every header field away from its default, and samples that differ per index.
inline WaveRecord distinctRecord() {
    WaveRecord r;
    r.header = {
        2, 123.456789012345, 640, 118, 235.5, 6.25, "02-05-2010", "note, with a comma", true, true};
    for (std::size_t k = 1; k <= SampleLines; ++k) {
        r.WaveA[k] = static_cast<std::int32_t>(k % 256);
        r.WaveB[k] = static_cast<std::int32_t>((k * 7) % 256) - 128;
    }
    r.SpareWord = -7;
    return r;
}

inline const std::string ExampleHeader =
    "1,160,640,118,235.5,12.5,\"02-05-2010\",\"\",#FALSE#,#FALSE#\r\n";

// A header and `lines` sample lines of one pattern ("118,0,0").
inline std::string fileText(std::size_t lines, const std::string& sampleLine = "118,0,0",
                            const std::string& header = ExampleHeader) {
    std::string text = header;
    for (std::size_t k = 0; k < lines; ++k) text += sampleLine + "\r\n";
    return text;
}

}  // namespace korvan::wavefile::testing
