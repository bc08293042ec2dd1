/*
 * Pulls the tick-period option out of the argument list, in its two-word or its joined form, and
 * checks its value, giving TickMs when the option is absent.
 */
#include "tick_option.h"

#include <charconv>
#include <system_error>

#include "look_texts.h"

namespace korvan::look {

std::optional<int> takeTickOption(std::vector<std::string>& args, std::string& error) {
    const std::string name = TickOptionName;
    int ms = TickMs;
    // Every occurrence is removed and checked in turn, so with several the last one decides; `it`
    // comes back from erase, so no argument is skipped.
    for (auto it = args.begin(); it != args.end();) {
        std::string value;
        if (*it == name) {
            if (it + 1 == args.end()) {
                error = name + " needs a value";
                return std::nullopt;
            }
            value = *(it + 1);
            it = args.erase(it, it + 2);
        } else if (it->rfind(name + "=", 0) == 0) {
            value = it->substr(name.size() + 1);
            it = args.erase(it);
        } else {
            ++it;
            continue;
        }
        const char* end = value.data() + value.size();
        // from_chars takes no '+' or blanks, and stop != end rejects trailing text such as "50ms";
        // ms may already be overwritten on failure, but nullopt is returned then.
        const auto [stop, fault] = std::from_chars(value.data(), end, ms);
        if (fault != std::errc() || stop != end || ms < 1 || ms > TickMs) {
            error = name;
            error.append(" needs a whole number of ms from 1 to ")
                .append(std::to_string(TickMs))
                .append(", not \"")
                .append(value)
                .append("\"");
            return std::nullopt;
        }
    }
    return ms;
}

}  // namespace korvan::look
