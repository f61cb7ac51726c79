/*
 * Finds the per-user runtime folder: the one the environment names, otherwise a folder under the
 * temporary directory that is created when missing and accepted only after checks.
 */
#include "framework/linux/runtime_dir.h"

#include <glib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fw::linux_impl {

Result<> ensure_private_dir(const std::string& path) {
  // An existing path (EEXIST) is not an error here; the checks below decide whether it is usable.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    return error("cannot create " + path + ": " + std::strerror(errno));
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return error("cannot inspect " + path + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return error(path + " is not a directory");
  if (st.st_uid != ::getuid()) return error(path + " belongs to another user");
  if ((st.st_mode & 077) != 0) return error(path + " is open to other users");
  return {};
}

Result<std::string> user_runtime_dir() {
  // A variable set to the empty string counts as unset.
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir != nullptr && *dir != '\0') {
    return std::string(dir);
  }
  // For example, uid 1000 with a temporary directory of /tmp gives "/tmp/runtime-1000".
  std::string path = std::string(g_get_tmp_dir()) + "/runtime-" + std::to_string(::getuid());
  if (auto checked = ensure_private_dir(path); !checked) return Error{checked.error()};
  return path;
}

}  // namespace fw::linux_impl
