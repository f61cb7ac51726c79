#include "framework/linux/scheme_handlers.h"

#include <glib.h>

#include "framework/linux/desktop_entry.h"
#include "framework/linux/icon_png.h"

namespace fw::xdg {
namespace {

constexpr const char* kDefaultsGroup = "Default Applications";

std::string handler_entry(const SchemeHandler& handler, bool with_icon) {
  std::string mime_types;
  for (const auto& scheme : handler.schemes) mime_types += "x-scheme-handler/" + scheme + ";";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + escape_value(handler.product_name) + "\n"
         + (with_icon ? "Icon=" + escape_value(handler.identifier) + "\n" : "") +
         "Exec=" + exec_line({handler.program}, "%u") + "\n"
         "MimeType=" + mime_types + "\n"
         "Terminal=false\n";
}

// The icon in the user's own part of the fallback theme that every desktop
// searches, in the folder of its size.
Result<> install_icon(const SchemeHandler& handler) {
  if (!handler.icon) return error("no icon");
  auto png = linux::icon_png(*handler.icon);
  if (!png) return Error{png.error()};
  const std::string size = std::to_string(handler.icon->width) + "x" + std::to_string(handler.icon->height);
  return write_atomically(data_home() + "/icons/hicolor/" + size + "/apps/" + handler.identifier + ".png", png.value());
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
  const Result<> icon = handler.icon ? install_icon(handler) : Result<>();
  const bool with_icon = handler.icon && icon.ok();
  if (auto written = write_atomically(data_home() + "/applications/" + file_id, handler_entry(handler, with_icon));
      !written)
    return written;
  if (auto made = make_default(config_home() + "/mimeapps.list", file_id, handler.schemes); !made) return made;
  if (!icon) return error("registered without its icon: " + icon.error());
  return {};
}

}  // namespace fw::xdg
