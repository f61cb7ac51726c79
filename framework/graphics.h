#pragma once
// Whether a window's web view draws through the GPU.
//
// The engine's GL compositing pays for itself on a GPU. Where GL is done in
// software (a machine or VM without a GPU driver: Mesa's llvmpipe), every
// composited frame is drawn again by the processor, for the whole window:
// a page with one small moving element keeps a core busy and the web process
// holds GL buffers and rasteriser threads beside its own painting. There the
// view paints without compositing, which looks the same.
#include <optional>
#include <string_view>

namespace fw {

// The user's own choice, which wins over what the machine suggests: "always"
// or "never" (anything else leaves the choice to the machine).
inline constexpr const char* kAccelerationVariable = "OP_HARDWARE_ACCELERATION";
// Mesa's own switch to software GL.
inline constexpr const char* kSoftwareGlVariable = "LIBGL_ALWAYS_SOFTWARE";

struct GraphicsFacts {
  std::optional<std::string_view> user_choice;  // kAccelerationVariable, when set
  std::optional<std::string_view> software_gl;  // kSoftwareGlVariable, when set
  // A DRM render node this user may open: without one, no GPU driver can
  // serve GL and Mesa falls back to software.
  bool render_node = false;
};

bool hardware_accelerated(const GraphicsFacts& facts);

// The user's choice read from its variable's value; nothing for a value it does not know.
std::optional<bool> user_acceleration(std::string_view value);

// Whether an environment value reads as "on" the way Mesa reads its own switches.
bool reads_as_on(std::string_view value);

}  // namespace fw
