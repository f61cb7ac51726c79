#pragma once
// What this machine offers for GL, read once at start (see framework/graphics.h).
#include <string>

namespace fw::linux {

// Whether `folder` holds a DRM render node ("renderD<n>") that this user may open.
bool has_render_node(const std::string& folder = "/dev/dri");

// The choice for this process's web views, made at the first call: the user's
// variable, then Mesa's software switch, then the render nodes.
bool web_views_accelerated();

}  // namespace fw::linux
