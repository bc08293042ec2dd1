#pragma once
// The few JSON forms the automation socket answers with: strings (UTF-8 passes
// through, control characters escaped, broken UTF-8 replaced so a reply always
// parses), numbers, flags and arrays of strings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::automation::json {

// `text` as a JSON string, in double quotes.
std::string quote(std::string_view text);
// The inside of that JSON string, without the quotes: for text that is shown
// as is but must stay valid UTF-8 on one line (an ERR reason).
std::string escaped(std::string_view text);
std::string number(double value);
std::string number(long long value);
std::string flag(bool value);
std::string stringArray(const std::vector<std::string>& items);

// Decodes the UTF-8 character at `pos` and moves past it; nullopt (and a move
// by one byte) for a malformed sequence.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& pos);

}  // namespace korvan::automation::json
