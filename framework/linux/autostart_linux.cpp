/*
 * Turns autostart on and off by writing or deleting a desktop entry, named after the application's
 * identifier, in the user's autostart configuration folder. initialize() must run first: it
 * records the identifier, product name and program path that the other methods use.
 */
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

#include "framework/app.h"
#include "framework/components/autostart.h"
#include "framework/linux/desktop_entry.h"

namespace fw {

Result<> Autostart::initialize(App& app) {
  identifier_ = app.context().identifier;
  product_name_ = app.context().product_name;
  if (!xdg::valid_file_id(identifier_))
    return error("not usable as a desktop file name: \"" + identifier_ + "\"");
  // Nothing is written until enable(); an unknown program path only matters then.
  auto program = xdg::current_program();
  if (program) program_ = std::move(program.value());
  return {};
}

std::string Autostart::entry_path() const {
  return xdg::config_home() + "/autostart/" + identifier_ + ".desktop";
}

Result<> Autostart::enable() {
  // The entry's command is the program path followed by extra_args_, joined by exec_line; the
  // product name is escaped for the Name value.
  if (program_.empty()) return error("the program's own path is unknown");
  std::vector<std::string> words{program_};
  words.insert(words.end(), extra_args_.begin(), extra_args_.end());
  return xdg::write_atomically(entry_path(),
                               "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=" + xdg::escape_value(product_name_) + "\n"
                               "Exec=" + xdg::exec_line(words) + "\n"
                               "Terminal=false\n");
}

Result<> Autostart::disable() {
  const std::string path = entry_path();
  // A missing entry counts as already disabled; any other unlink error is returned with the path.
  if (g_unlink(path.c_str()) != 0 && errno != ENOENT)
    return error(std::string(std::strerror(errno)) + " removing " + path);
  return {};
}

// Only a regular file counts, so a directory of that name reads as disabled.
bool Autostart::is_enabled() const { return g_file_test(entry_path().c_str(), G_FILE_TEST_IS_REGULAR); }

}  // namespace fw
