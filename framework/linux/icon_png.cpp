/*
 * Encodes an Icon's RGBA pixels as PNG bytes through a GdkPixbuf that borrows them and saves to a
 * memory buffer.
 */
#include "framework/linux/icon_png.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "framework/linux/gobject_ptr.h"

namespace fw::linux {

Result<std::string> icon_png(const Icon& icon) {
  // Zero width, or a buffer other than width × height × 4 bytes, is refused: 16×16 needs 1024.
  if (icon.width == 0 || icon.rgba.size() != static_cast<size_t>(icon.width) * icon.height * 4)
    return error("the icon's pixels do not match its size");
  // No destroy callback: icon.rgba outlives the pixbuf here.
  GPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                  static_cast<int>(icon.width), static_cast<int>(icon.height),
                                                  static_cast<int>(icon.width * 4), nullptr, nullptr));
  g_autofree gchar* bytes = nullptr;
  gsize size = 0;
  g_autoptr(GError) err = nullptr;
  if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &bytes, &size, "png", &err, nullptr))
    return error(std::string("cannot encode the icon: ") + (err ? err->message : "unknown error"));
  return std::string(bytes, size);
}

}  // namespace fw::linux
