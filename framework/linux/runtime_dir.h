#pragma once
// The per-user folder for the single-instance lock and socket.
#include <string>

#include "framework/result.h"

namespace fw::linux_impl {

// $XDG_RUNTIME_DIR when set, else "/tmp/runtime-<uid>" made private to this
// user (see ensure_private_dir).
Result<std::string> user_runtime_dir();

// Creates `path` with mode 0700 when it is missing. Fails unless it then is a
// real directory (not a symbolic link) owned by this user that no one else
// may enter, read or write: another user could otherwise plant a socket there
// and receive our hand-overs.
Result<> ensure_private_dir(const std::string& path);

}  // namespace fw::linux_impl
