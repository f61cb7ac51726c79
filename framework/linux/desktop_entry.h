#pragma once
// XDG desktop entries of this user: where they live, how their Exec line is
// quoted, and writing them so that a reader never sees half a file.
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.h"

namespace fw::xdg {

// $XDG_DATA_HOME / $XDG_CONFIG_HOME, or their defaults under $HOME; read
// anew at every call because tests and users may change them.
std::string data_home();
std::string config_home();

// The running program's absolute path.
Result<std::string> current_program();

// An Exec value: every word quoted, then escaped as a desktop file string.
// `field_codes` (such as "%u") follow unquoted.
std::string exec_line(const std::vector<std::string>& words, std::string_view field_codes = {});
// A value of type string or localestring in a desktop file.
std::string escape_value(std::string_view text);

// Writes `text` through a temporary file in the same folder and a rename,
// creating missing folders. The error names the path.
Result<> write_atomically(const std::string& path, std::string_view text);

// An identifier usable as a desktop file ID ("<identifier>.desktop").
bool valid_file_id(std::string_view identifier);

}  // namespace fw::xdg
