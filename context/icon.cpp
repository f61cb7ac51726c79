// The default window and tray icon: a magenta ring round an amber core on
// transparency, 32 x 32 RGBA, computed at compile time so only the raw
// pixels end up in the executable.
#include <array>
#include <cstdint>

#include "context/application_context.h"

namespace op {

namespace {

constexpr int kSide = 32;

constexpr uint8_t coverage(double distance, double inner, double outer) {
  // One pixel of soft edge on both sides of the band.
  double in = distance - inner + 0.5;
  double out = outer - distance + 0.5;
  double c = in < out ? in : out;
  if (c <= 0) return 0;
  if (c >= 1) return 255;
  return static_cast<uint8_t>(c * 255);
}

constexpr double root(double x) {
  double r = x > 1 ? x : 1;
  for (int i = 0; i < 30; ++i) r = 0.5 * (r + x / r);
  return r;
}

constexpr std::array<uint8_t, kSide * kSide * 4> draw() {
  std::array<uint8_t, kSide * kSide * 4> px{};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      double dx = x + 0.5 - kSide / 2.0, dy = y + 0.5 - kSide / 2.0;
      double d = root(dx * dx + dy * dy);
      uint8_t ring = coverage(d, 11.0, 15.0);  // magenta #ec2b8a
      uint8_t core = coverage(d, -1.0, 6.5);   // amber #ffb020
      uint8_t* p = &px[(y * kSide + x) * 4];
      if (core > 0) {
        p[0] = 0xff, p[1] = 0xb0, p[2] = 0x20, p[3] = core;
      } else if (ring > 0) {
        p[0] = 0xec, p[1] = 0x2b, p[2] = 0x8a, p[3] = ring;
      }
    }
  }
  return px;
}

constexpr auto kPixels = draw();
static_assert(kPixels.size() == 4096);

}  // namespace

fw::Icon default_window_icon() { return fw::Icon{kSide, kSide, kPixels}; }

}  // namespace op
