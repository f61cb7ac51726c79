#include "framework/linux/scheme_handlers.h"

#include <glib.h>


#include "framework/linux/desktop_entry.h"

namespace fw::xdg {
namespace {

constexpr const char* kDefaultsGroup = "Default Applications";

std::string handler_entry(const SchemeHandler& handler) {
  std::string mime_types;
  for (const auto& scheme : handler.schemes) mime_types += "x-scheme-handler/" + scheme + ";";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + escape_value(handler.product_name) + "\n"
         "Exec=" + exec_line({handler.program}, "%u") + "\n"
         "MimeType=" + mime_types + "\n"
         "Terminal=false\n";
}

// Reads the user's mimeapps.list, keeping its comments and every group; a
// missing file is an empty one. A file we cannot read or parse is left alone
// rather than replaced with our two lines.
Result<> make_default(const std::string& path, const std::string& file_id,
                      const std::vector<std::string>& schemes) {
  g_autoptr(GKeyFile) file = g_key_file_new();
  g_autoptr(GError) err = nullptr;
  auto flags = static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);
  if (!g_key_file_load_from_file(file, path.c_str(), flags, &err) &&
      !g_error_matches(err, G_FILE_ERROR, G_FILE_ERROR_NOENT))
    return error(std::string(err->message) + " reading " + path);

  for (const auto& scheme : schemes)
    g_key_file_set_string(file, kDefaultsGroup, ("x-scheme-handler/" + scheme).c_str(), file_id.c_str());
  gsize length = 0;
  g_autofree char* text = g_key_file_to_data(file, &length, nullptr);
  return write_atomically(path, std::string_view(text, length));
}

}  // namespace

Result<> register_scheme_handler(const SchemeHandler& handler) {
  if (!valid_file_id(handler.identifier))
    return error("not usable as a desktop file name: \"" + handler.identifier + "\"");
  if (handler.schemes.empty()) return {};
  const std::string file_id = handler.identifier + ".desktop";
  if (auto written = write_atomically(data_home() + "/applications/" + file_id, handler_entry(handler));
      !written)
    return written;
  return make_default(config_home() + "/mimeapps.list", file_id, handler.schemes);
}

}  // namespace fw::xdg
