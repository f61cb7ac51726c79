#pragma once
#include <sys/un.h>

#include <cstring>
#include <string>

#include "framework/result.h"

namespace fw::linux_impl {

// A filesystem socket address; fails when the path does not fit.
inline Result<sockaddr_un> unix_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return error("socket path too long: " + path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

}  // namespace fw::linux_impl
