#pragma once
// Points the XDG data and config folders at a fresh temporary folder for the
// life of the object, so tests never touch a real profile.
#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fw::testing {

class TempXdgHome {
 public:
  TempXdgHome() {
    g_autofree char* dir = g_dir_make_tmp("xdg-home-XXXXXX", nullptr);
    root_ = dir ? dir : "";
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  }
  ~TempXdgHome() {
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  TempXdgHome(const TempXdgHome&) = delete;
  TempXdgHome& operator=(const TempXdgHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path data() const { return root_ / "data"; }
  std::filesystem::path config() const { return root_ / "config"; }

  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace fw::testing
