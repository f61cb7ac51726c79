#include "framework/linux/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>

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
    if (errno == EWOULDBLOCK) return std::optional<InstanceLock>{};
    return error("cannot lock " + path + ": " + std::strerror(errno));
  }
  return std::optional<InstanceLock>{InstanceLock(std::move(fd))};
}

}  // namespace fw::linux_impl
