#include "framework/linux/desktop_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "framework/linux/unique_fd.h"

namespace fw::xdg {
namespace {

std::string home() {
  const char* env = std::getenv("HOME");
  return env && *env ? env : g_get_home_dir();
}

// Relative values are to be ignored, as the base-directory rules say.
std::string xdg_dir(const char* variable, const char* fallback) {
  const char* env = std::getenv(variable);
  if (env && env[0] == '/') return env;
  return home() + "/" + fallback;
}

Error io_error(int err, std::string_view what, const std::string& path) {
  return error(std::string(g_strerror(err)) + " " + std::string(what) + " " + path);
}

}  // namespace

std::string data_home() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }
std::string config_home() { return xdg_dir("XDG_CONFIG_HOME", ".config"); }

Result<std::string> current_program() {
  g_autoptr(GError) err = nullptr;
  g_autofree char* path = g_file_read_link("/proc/self/exe", &err);
  if (!path) return error(std::string("cannot find the running program: ") + err->message);
  return std::string(path);
}

std::string exec_line(const std::vector<std::string>& words, std::string_view field_codes) {
  std::string line;
  for (const auto& word : words) {
    if (!line.empty()) line += ' ';
    line += '"';
    for (char c : word) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') line += '\\';
      line += c;
      if (c == '%') line += '%';
    }
    line += '"';
  }
  if (!field_codes.empty()) {
    if (!line.empty()) line += ' ';
    line += field_codes;
  }
  return escape_value(line);
}

std::string escape_value(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    switch (char c = text[i]) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case ' ': out += i == 0 ? "\\s" : " "; break;
      default: out += c;
    }
  }
  return out;
}

Result<> write_atomically(const std::string& requested, std::string_view text) {
  // A file kept elsewhere behind a link (a dotfiles folder, say) is rewritten
  // where it lives, so the link stays a link.
  std::string path = requested;
  if (g_file_test(requested.c_str(), G_FILE_TEST_IS_SYMLINK)) {
    g_autofree char* target = realpath(requested.c_str(), nullptr);
    if (target) path = target;
  }
  g_autofree char* folder = g_path_get_dirname(path.c_str());
  if (g_mkdir_with_parents(folder, 0700) != 0) return io_error(errno, "creating", folder);

  std::string temp = path + ".XXXXXX";
  int raw = g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, 0644);
  if (raw < 0) return io_error(errno, "writing", path);
  linux_impl::UniqueFd fd(raw);
  auto fail = [&](int err, std::string_view what) {
    g_unlink(temp.c_str());
    return io_error(err, what, path);
  };
  struct stat existing;
  if (stat(path.c_str(), &existing) == 0 && fchmod(fd.get(), existing.st_mode & 07777) != 0)
    return fail(errno, "writing");
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd.get(), text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno, "writing");
    done += static_cast<size_t>(n);
  }
  // Without the sync a crash right after the rename can leave an empty file.
  if (fsync(fd.get()) != 0) return fail(errno, "writing");
  if (g_rename(temp.c_str(), path.c_str()) != 0) return fail(errno, "replacing");
  return {};
}

bool valid_file_id(std::string_view identifier) {
  if (identifier.empty() || identifier.front() == '.') return false;
  for (char c : identifier)
    if (!g_ascii_isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

}  // namespace fw::xdg
