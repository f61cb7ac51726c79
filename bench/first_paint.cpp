// Cold start to first paint: starts a program, watches the screen until the
// benchmark page's marker colour appears at the window's top-left corner, and
// prints the milliseconds. Usage: first_paint <timeout-ms> <program> [args...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

bool marker_visible(Display* d, Window root, int w, int h) {
  // The window manager-free Xvfb puts the first window at 0,0; look at a
  // coarse grid over the screen so any placement is found.
  XImage* img = XGetImage(d, root, 0, 0, w, h, AllPlanes, ZPixmap);
  if (!img) return false;
  bool found = false;
  for (int y = 8; y < h && !found; y += 16) {
    for (int x = 8; x < w && !found; x += 16) {
      unsigned long p = XGetPixel(img, x, y);
      unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      found = r > 220 && g > 30 && g < 60 && b > 120 && b < 150;
    }
  }
  XDestroyImage(img);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: first_paint <timeout-ms> <program> [args...]\n");
    return 2;
  }
  int timeout_ms = std::atoi(argv[1]);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "first_paint: no display\n");
    return 2;
  }
  Window root = DefaultRootWindow(d);
  XWindowAttributes attrs;
  XGetWindowAttributes(d, root, &attrs);
  int w = attrs.width < 1200 ? attrs.width : 1200, h = attrs.height < 840 ? attrs.height : 840;

  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  long elapsed = -1;
  while (true) {
    long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (marker_visible(d, root, w, h)) {
      elapsed = ms;
      break;
    }
    if (ms > timeout_ms) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
  XCloseDisplay(d);
  if (elapsed < 0) {
    std::fprintf(stderr, "first_paint: no paint within %d ms\n", timeout_ms);
    return 1;
  }
  std::printf("%ld\n", elapsed);
  return 0;
}
