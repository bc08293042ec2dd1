#pragma once
// One running instance of a program per user: an advisory lock on a file in
// the user's runtime folder. The lock belongs to the open file, so it goes
// with the process however that ends, and a lock file left behind by a
// crashed instance does not block the next start.

#include <string>

namespace korvan::services {

class InstanceLock {
  public:
    // Tries to take the lock on `path`, creating the file (owner-only) as
    // needed. held() tells whether it was taken; reason() why not.
    explicit InstanceLock(const std::string& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // True when another process (or another lock in this one) holds it.
    bool heldElsewhere() const { return heldElsewhere_; }
    const std::string& reason() const { return reason_; }

  private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
    std::string reason_;
};

// The folder for a program's runtime files: $XDG_RUNTIME_DIR when it is set
// to an absolute path, else a folder of this user's own under the system's
// temporary folder ("korvan-UID", created owner-only, refused when it exists
// but belongs to someone else or others may write to it). Empty with a reason
// when there is no usable folder.
std::string runtimeFolder(std::string& reason);

}  // namespace korvan::services
