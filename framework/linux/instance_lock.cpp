/*
 * Holds the single-instance lock as an flock on an open file: try_acquire opens or creates it and
 * locks without blocking, while adopt relocks an inherited descriptor only if it is the same file
 * as the path.
 */
#include "framework/linux/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace fw::linux_impl {

Result<std::optional<InstanceLock>> InstanceLock::try_acquire(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) return error("cannot open " + path + ": " + std::strerror(errno));
  int rc;
  do {
    rc = ::flock(fd.get(), LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // EWOULDBLOCK means another holder, reported as empty rather than as an error.
    if (errno == EWOULDBLOCK) return std::optional<InstanceLock>{};
    return error("cannot lock " + path + ": " + std::strerror(errno));
  }
  return std::optional<InstanceLock>{InstanceLock(std::move(fd))};
}

std::optional<InstanceLock> InstanceLock::adopt(int fd, const std::string& path) {
  UniqueFd held(fd);
  struct stat by_fd {}, by_path {};
  if (::fstat(fd, &by_fd) != 0 || ::stat(path.c_str(), &by_path) != 0) return std::nullopt;
  // Matching device and inode show the descriptor is the path's current file.
  if (by_fd.st_dev != by_path.st_dev || by_fd.st_ino != by_path.st_ino) return std::nullopt;
  // Taking a lock this open file already holds succeeds at once; any other holder refuses it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return std::nullopt;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return InstanceLock(std::move(held));
}

}  // namespace fw::linux_impl
