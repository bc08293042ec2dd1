#pragma once
// The simulator's run folder: DIR/panel (a symbolic link to the slave side of
// the pseudo-terminal) and DIR/board.sock (the board socket). Places the link,
// clears a stale socket left by a simulator that died, refuses to touch
// anything that is not its own, and removes the link again when it goes.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace korvansim {

class RunDirectoryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class RunDirectory {
  public:
    // Creates the folder (owner-only when it is new). Throws RunDirectoryError.
    explicit RunDirectory(const std::string& dir);
    ~RunDirectory();
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;

    std::string panelPath() const { return (dir_ / "panel").string(); }
    std::string socketPath() const { return (dir_ / "board.sock").string(); }

    // Points DIR/panel at the pseudo-terminal, replacing an old link.
    void linkPanel(const std::string& slavePath);
    // Makes room for the socket: removes a stale one, refuses a live one.
    void clearSocket() const;

  private:
    std::filesystem::path dir_;
    bool linked_ = false;
};

}  // namespace korvansim
