/*
 * Splits scenario text into sections of key/value entries one line at a time: comments are cut
 * off, blanks trimmed, section names and keys lower-cased, and any malformed line throws a
 * ScenarioError that starts with "sourceName:lineNumber: ".
 */
#include "ini_text.h"

#include <algorithm>
#include <cctype>

#include "scenario_error.h"

namespace korvansim {
namespace {

std::string_view trim(std::string_view s) {
    const auto isBlank = [](char c) {
        // Newline is not in this set because lines are split on '\n' first; a CRLF file's trailing
        // '\r' is removed here.
        return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string lowerCase(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative
    // values, which it does not accept.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view withoutComment(std::string_view line) {
    // The cut is at the first '#' or ';' anywhere in the line, so a value can never contain either
    // character.
    const auto cut = line.find_first_of("#;");
    return cut == std::string_view::npos ? line : line.substr(0, cut);
}

}  // namespace

std::vector<IniSection> splitIniText(std::string_view text, std::string_view sourceName) {
    std::vector<IniSection> sections;
    int lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // With no newline left, the rest is the last line and the text becomes empty, so a
        // trailing newline adds no extra line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;

        const std::string_view line = trim(withoutComment(raw));
        if (line.empty()) continue;
        const auto fail = [&](const std::string& what) {
            // Throws every time and never returns, so each check below that calls it ends the
            // parse.
            throw ScenarioError(std::string(sourceName) + ":" + std::to_string(lineNumber) + ": " +
                                what);
        };
        if (line.front() == '[') {
            if (line.back() != ']') fail("a section line must end with ']'");
            // "[ Fault 2 ]" gives "fault 2". Sections with the same name are kept as separate
            // entries, not merged.
            const std::string_view name = trim(line.substr(1, line.size() - 2));
            if (name.empty()) fail("empty section name");
            sections.push_back(IniSection{lowerCase(name), lineNumber, {}});
            continue;
        }
        // Only the first '=' splits, so "a = b=c" gives key "a" and value "b=c".
        const auto eq = line.find('=');
        if (eq == std::string_view::npos)
            fail("expected 'key = value' or '[section]', got '" + std::string(line) + "'");
        const std::string_view key = trim(line.substr(0, eq));
        if (key.empty()) fail("missing key before '='");
        if (sections.empty()) fail("'" + std::string(key) + "' appears before the first [section]");
        sections.back().entries.push_back(
            IniEntry{lowerCase(key), std::string(trim(line.substr(eq + 1))), lineNumber});
    }
    return sections;
}

}  // namespace korvansim
