/*
 * Lists the regular files of one folder whose names match any of several ';'-separated wildcards,
 * sorted without regard to ASCII case. setPath and setPattern each reread the folder at once. The
 * selection is kept by name across a reread, and every change of list or selection is announced
 * with notify(Change::List).
 */
#include "form/file_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "services/text_encoding.h"

namespace korvan::form {

namespace {

using services::lowerAscii;

// Greedy matching with backtracking: on a mismatch after a '*', the star takes one more name
// character and matching resumes right after it. Example: "a*c" on "abc" fails 'c' against 'b', so
// starN moves to 2 and 'c' then matches 'c'.
bool wildcard(std::string_view name, std::string_view pat) {
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == '?' || lowerAscii(pat[p]) == lowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pat.size() && pat[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    // Trailing stars match an empty rest, so "abc*" accepts "abc".
    return p == pat.size();
}

}  // namespace

FileList::FileList(std::string name, int index, Control* container)
    : Control(ControlKind::FileList, std::move(name), index, container) {
    setBackColor(colors::Window);
}

bool FileList::matches(const std::string& fileName, const std::string& pattern) {
    std::size_t start = 0;
    // The <= test makes the empty piece after a trailing ';' still get visited; empty pieces match
    // nothing.
    while (start <= pattern.size()) {
        std::size_t end = pattern.find(';', start);
        if (end == std::string::npos) end = pattern.size();
        std::string_view one(pattern.data() + start, end - start);
        while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
        while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
        // "*.*" lists every file, also those without an extension.
        if (one == "*.*" || (!one.empty() && wildcard(fileName, one))) return true;
        start = end + 1;
    }
    return false;
}

void FileList::setPath(const std::string& folder) {
    path_ = folder;
    refresh();
}

void FileList::setPattern(const std::string& pattern) {
    pattern_ = pattern;
    refresh();
}

void FileList::refresh() {
    std::vector<std::string> found;
    std::error_code ec;
    // A missing or unreadable folder ends the loop with nothing found, which leaves the list
    // empty.
    for (std::filesystem::directory_iterator it(path_, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        // Entries whose type cannot be read are skipped rather than stopping the listing.
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (matches(name, pattern_)) found.push_back(name);
    }
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char x, char y) { return lowerAscii(x) < lowerAscii(y); });
    });
    // The selected name is read before entries_ is replaced. The selection then follows the same
    // file to its new position, or clears when the file is gone. No click is raised here.
    const std::string selected = fileName();
    entries_ = std::move(found);
    const auto it = std::find(entries_.begin(), entries_.end(), selected);
    listIndex_ =
        (selected.empty() || it == entries_.end()) ? -1 : static_cast<int>(it - entries_.begin());
    notify(Change::List);
}

void FileList::setListIndex(int index) {
    // Out-of-range indices become -1, meaning no selection. Choosing the already selected entry
    // raises nothing.
    if (index < -1 || index >= listCount()) index = -1;
    if (index == listIndex_) return;
    listIndex_ = index;
    notify(Change::List);
    click();
}

std::string FileList::fileName() const {
    return listIndex_ >= 0 && listIndex_ < listCount() ? entries_[listIndex_] : std::string{};
}

}  // namespace korvan::form
