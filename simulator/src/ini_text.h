#pragma once
// A small reader for the scenario files' INI dialect: "[section]" lines,
// "key = value" lines, and comments from '#' or ';' to the end of a line.
// It only splits the text; what the sections and keys mean is decided by the
// scenario reader, which reports every error with the line it came from.

#include <string>
#include <string_view>
#include <vector>

namespace korvansim {

struct IniEntry {
    std::string key;    // lower case
    std::string value;  // trimmed, may be empty
    int line = 0;
};

struct IniSection {
    std::string name;  // lower case, inner blanks kept ("fault 2")
    int line = 0;
    std::vector<IniEntry> entries;
};

// Splits the text into sections. Throws ScenarioError (scenario_error.h) for a line
// that is neither a section, a key/value pair, a comment nor blank, and for
// key/value pairs before the first section.
std::vector<IniSection> splitIniText(std::string_view text, std::string_view sourceName);

}  // namespace korvansim
