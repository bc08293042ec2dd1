#pragma once
// A file list: the entries of one folder that match a pattern, sorted by name.

#include <string>
#include <vector>

#include "form/control.h"

namespace korvan::form {

class FileList : public Control {
  public:
    FileList(std::string name, int index, Control* container);

    const std::string& path() const { return path_; }
    void setPath(const std::string& folder);
    // Case-insensitive wildcards, several separated by ';' ("*.TDR;*.SIM").
    const std::string& pattern() const { return pattern_; }
    void setPattern(const std::string& pattern);
    // Reads the folder again. A missing folder lists nothing.
    void refresh();

    const std::vector<std::string>& entries() const { return entries_; }
    int listCount() const { return static_cast<int>(entries_.size()); }
    // Selected entry, or -1.
    int listIndex() const { return listIndex_; }
    // Selecting a different entry raises the click handler, as an operator's
    // tap would.
    void setListIndex(int index);
    std::string fileName() const;

    static bool matches(const std::string& fileName, const std::string& pattern);

  private:
    std::string path_;
    std::string pattern_ = "*.*";
    std::vector<std::string> entries_;
    int listIndex_ = -1;
};

}  // namespace korvan::form
