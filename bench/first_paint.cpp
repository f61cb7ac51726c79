// Cold start to first paint: starts a program, watches the screen until what
// it waits for is drawn, and prints the milliseconds.
//
//   first_paint [--welcome] [--uss-at <ms>] <timeout-ms> <program> [args...]
//
// Without --welcome it waits for the benchmark page's marker colour. With it,
// it waits for the client's welcome screen: its logo (upper half) and its
// button (lower half) both drawn in the magenta over the void colour, at a
// quarter of their full strength or more. The screen fades them in; the fade
// is the screen's own design, not start-up, so the first frame in which both
// are plainly visible counts.
//
// With --uss-at, the program is left running until that many milliseconds
// after its start and then the private memory (USS: private clean + private
// dirty) of it and every process it started is summed and printed, in KiB,
// after the milliseconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Rgb {
  unsigned r, g, b;
};

Rgb pixel_at(XImage* img, int x, int y) {
  unsigned long p = XGetPixel(img, x, y);
  return {static_cast<unsigned>((p >> 16) & 0xff), static_cast<unsigned>((p >> 8) & 0xff),
          static_cast<unsigned>(p & 0xff)};
}

bool is_marker(Rgb c) { return c.r > 220 && c.g > 30 && c.g < 60 && c.b > 120 && c.b < 150; }

// How strongly a pixel shows magenta (236,43,138) over the void (8,4,16): the
// blend factor when the three channels agree on one, else 0.
double magenta_strength(Rgb c) {
  double ar = (static_cast<double>(c.r) - 8) / 228, ag = (static_cast<double>(c.g) - 4) / 39,
         ab = (static_cast<double>(c.b) - 16) / 122;
  if (std::fabs(ar - ab) > 0.12 || std::fabs(ar - ag) > 0.25) return 0;
  return (ar + ab) / 2;
}

bool marker_visible(XImage* img, int w, int h) {
  // The window manager-free Xvfb puts the first window at 0,0; look at a
  // coarse grid over the screen so any placement is found.
  for (int y = 8; y < h; y += 16)
    for (int x = 8; x < w; x += 16)
      if (is_marker(pixel_at(img, x, y))) return true;
  return false;
}

bool welcome_visible(XImage* img, int w, int h) {
  // The language strip at the top is drawn at once and may hold magenta
  // text of its own: it is left out.
  constexpr int kStrip = 64, kStep = 4, kEnough = 24;
  int upper = 0, lower = 0;
  for (int y = kStrip; y < h; y += kStep)
    for (int x = 0; x < w; x += kStep)
      if (magenta_strength(pixel_at(img, x, y)) >= 0.25) ++(y < h / 2 ? upper : lower);
  return upper >= kEnough && lower >= kEnough;
}

std::vector<pid_t> descendants(pid_t root) {
  std::map<pid_t, pid_t> parent;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* e = readdir(proc)) {
      pid_t pid = std::atoi(e->d_name);
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      // The command name may hold spaces and parentheses: read after the last ')'.
      auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state;
      pid_t ppid;
      rest >> state >> ppid;
      parent[pid] = ppid;
    }
    closedir(proc);
  }
  std::vector<pid_t> found{root};
  for (size_t i = 0; i < found.size(); ++i)
    for (const auto& [pid, ppid] : parent)
      if (ppid == found[i]) found.push_back(pid);
  return found;
}

long uss_kib(pid_t pid) {
  // The first line names the whole range; the figures follow as "Key:  value kB".
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  long total = 0;
  while (std::getline(rollup, line)) {
    std::istringstream fields(line);
    std::string key;
    long value = 0;
    if ((fields >> key >> value) && (key == "Private_Clean:" || key == "Private_Dirty:")) total += value;
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  bool welcome = false;
  long uss_at_ms = -1;
  int arg = 1;
  for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
    if (std::strcmp(argv[arg], "--welcome") == 0) {
      welcome = true;
    } else if (std::strcmp(argv[arg], "--uss-at") == 0 && arg + 1 < argc) {
      uss_at_ms = std::atol(argv[++arg]);
    } else {
      break;
    }
  }
  if (argc - arg < 2) {
    std::fprintf(stderr, "usage: first_paint [--welcome] [--uss-at <ms>] <timeout-ms> <program> [args...]\n");
    return 2;
  }
  int timeout_ms = std::atoi(argv[arg]);
  char** program = argv + arg + 1;
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "first_paint: no display\n");
    return 2;
  }
  Window root = DefaultRootWindow(d);
  XWindowAttributes attrs;
  XGetWindowAttributes(d, root, &attrs);
  // The program's window (1180 x 820) at the top-left corner, and a margin.
  int w = attrs.width < 1200 ? attrs.width : 1200, h = attrs.height < 840 ? attrs.height : 840;

  auto start = std::chrono::steady_clock::now();
  auto since_start = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    execvp(program[0], program);
    _exit(127);
  }
  long elapsed = -1;
  while (true) {
    long ms = since_start();
    if (XImage* img = XGetImage(d, root, 0, 0, w, h, AllPlanes, ZPixmap)) {
      bool seen = welcome ? welcome_visible(img, w, h) : marker_visible(img, w, h);
      XDestroyImage(img);
      if (seen) {
        elapsed = ms;
        break;
      }
    }
    if (ms > timeout_ms) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  long uss = -1;
  if (elapsed >= 0 && uss_at_ms >= 0) {
    long left = uss_at_ms - since_start();
    if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
    uss = 0;
    for (pid_t pid : descendants(child)) uss += uss_kib(pid);
  }
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
  XCloseDisplay(d);
  if (elapsed < 0) {
    std::fprintf(stderr, "first_paint: nothing seen within %d ms\n", timeout_ms);
    return 1;
  }
  if (uss >= 0)
    std::printf("%ld %ld\n", elapsed, uss);
  else
    std::printf("%ld\n", elapsed);
  return 0;
}
