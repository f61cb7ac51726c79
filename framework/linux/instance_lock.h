#pragma once
// An exclusive per-user lock held by the running instance for its lifetime.
// The kernel drops it when the holder dies, so a crash never leaves it stuck.
#include <optional>
#include <string>

#include "framework/linux/unique_fd.h"
#include "framework/result.h"

namespace fw::linux_impl {

class InstanceLock {
 public:
  // The lock when this process got it; nullopt when another process holds it;
  // an error when the lock file cannot be opened.
  static Result<std::optional<InstanceLock>> try_acquire(const std::string& path);

  // A descriptor of an earlier life of this process (see restart_state.h) that
  // still holds the lock on `path`; nullopt when it is not that.
  static std::optional<InstanceLock> adopt(int fd, const std::string& path);

  // The file stays: unlinking it would let a new launch lock a fresh file
  // while a third one still waits on the old one.
  void release() { fd_.reset(); }
  bool held() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }

 private:
  explicit InstanceLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

}  // namespace fw::linux_impl
