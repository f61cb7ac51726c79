// Cold start to first paint: starts a program, watches the screen until what
// it waits for is drawn, and prints the milliseconds.
//
//   first_paint [--welcome] [--uss-at <ms>] [--cpu-for <ms>] <timeout-ms> <program> [args...]
//
// Without --welcome it waits for the benchmark page's marker colour. With it,
// it waits for the client's welcome screen: its logo (upper half) and its
// button (lower half) both drawn in the magenta over the void colour, at a
// quarter of their full strength or more. The screen fades them in; the fade
// is the screen's own design, not start-up, so the first frame in which both
// are plainly visible counts.
//
// With --uss-at, the program is left running until that many milliseconds
// after its start and then the memory of it and every process it started (the
// web and network processes) is summed and printed after the milliseconds, in
// KiB: "uss=" the private memory (private clean + private dirty), "anon=" the
// anonymous memory (heaps, script heaps, backing stores: what the programs own,
// whatever else on the machine maps the same libraries).
//
// With --cpu-for, the processor time (user + system) that the program and
// every process it started spend over that many milliseconds, from a second
// after what it waits for was seen (the welcome screen's entrance is over by
// then), is printed as "cpu=" in percent of one core.
//
// With OP_START_TRACE set (the program then traces its start, see bench/README.md),
// the watcher prints its own two steps the same way, on standard error: "watcher
// start" just before the program is started and "watcher seen" at the grab that
// saw what it waits for.
//
// Every wait is bounded: a watchdog ends the program and this one (exit 3)
// when the whole run takes longer than it can, even where X itself does not
// answer (another client holding the server makes XOpenDisplay and XGetImage
// block).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

struct Memory {
  long uss_kib = 0;
  long anon_kib = 0;
};

Memory memory_of(pid_t pid) {
  // The first line names the whole range; the figures follow as "Key:  value kB".
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  Memory m;
  while (std::getline(rollup, line)) {
    std::istringstream fields(line);
    std::string key;
    long value = 0;
    if (!(fields >> key >> value)) continue;
    if (key == "Private_Clean:" || key == "Private_Dirty:") m.uss_kib += value;
    if (key == "Anonymous:") m.anon_kib += value;
  }
  return m;
}

// Processor time (user + system) of each process, in clock ticks.
std::map<pid_t, long> cpu_ticks(const std::vector<pid_t>& pids) {
  std::map<pid_t, long> ticks;
  for (pid_t pid : pids) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    // After the name: state (field 3) ... utime (14), stime (15).
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::atol(field.c_str());
      if (i == 15) stime = std::atol(field.c_str());
    }
    ticks[pid] = utime + stime;
  }
  return ticks;
}

// Ends the child's process group and this program once `deadline` has passed.
std::atomic<pid_t> watched_child{0};

void trace(const char* step) {
  if (!std::getenv("OP_START_TRACE")) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::fprintf(stderr, "op-start %lld.%03ld watcher %s\n",
               static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000, (now.tv_nsec / 1000) % 1000, step);
}

void start_watchdog(std::chrono::steady_clock::time_point deadline) {
  std::thread([deadline] {
    std::this_thread::sleep_until(deadline);
    if (pid_t child = watched_child.load(); child > 0) kill(-child, SIGKILL);
    std::fprintf(stderr, "first_paint: the run did not end in time\n");
    _exit(3);
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  bool welcome = false;
  long uss_at_ms = -1, cpu_for_ms = -1;
  int arg = 1;
  for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
    if (std::strcmp(argv[arg], "--welcome") == 0) {
      welcome = true;
    } else if (std::strcmp(argv[arg], "--uss-at") == 0 && arg + 1 < argc) {
      uss_at_ms = std::atol(argv[++arg]);
    } else if (std::strcmp(argv[arg], "--cpu-for") == 0 && arg + 1 < argc) {
      cpu_for_ms = std::atol(argv[++arg]);
    } else {
      break;
    }
  }
  if (argc - arg < 2) {
    std::fprintf(stderr,
                 "usage: first_paint [--welcome] [--uss-at <ms>] [--cpu-for <ms>] <timeout-ms> <program> [args...]\n");
    return 2;
  }
  int timeout_ms = std::atoi(argv[arg]);
  char** program = argv + arg + 1;
  constexpr long kSettleMs = 1000;  // from first seen to the start of the processor-time window
  auto start = std::chrono::steady_clock::now();
  // The longest a sound run takes: the wait, then the memory or the processor
  // window after it, and a margin for ending the program.
  const long longest_ms = timeout_ms + std::max(uss_at_ms, cpu_for_ms <= 0 ? 0 : kSettleMs + cpu_for_ms) + 10'000;
  start_watchdog(start + std::chrono::milliseconds(longest_ms));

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

  start = std::chrono::steady_clock::now();
  auto since_start = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  trace("start");
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    execvp(program[0], program);
    _exit(127);
  }
  watched_child = child;
  long elapsed = -1;
  while (true) {
    long ms = since_start();
    if (XImage* img = XGetImage(d, root, 0, 0, w, h, AllPlanes, ZPixmap)) {
      bool seen = welcome ? welcome_visible(img, w, h) : marker_visible(img, w, h);
      XDestroyImage(img);
      if (seen) {
        elapsed = ms;
        trace("seen");
        break;
      }
    }
    if (ms > timeout_ms) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  auto sleep_until_ms = [&](long at_ms) {
    long left = at_ms - since_start();
    if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
  };
  std::string figures;
  if (elapsed >= 0 && (uss_at_ms >= 0 || cpu_for_ms > 0)) {
    // The two reads, in the order they fall due; the memory is read from
    // outside, so it costs the measured processes nothing.
    const long cpu_from = elapsed + kSettleMs, cpu_to = cpu_from + std::max(0L, cpu_for_ms);
    std::map<pid_t, long> before;
    bool memory_read = uss_at_ms < 0;
    auto read_memory = [&] {
      sleep_until_ms(uss_at_ms);
      Memory total;
      for (pid_t pid : descendants(child)) {
        Memory m = memory_of(pid);
        total.uss_kib += m.uss_kib;
        total.anon_kib += m.anon_kib;
      }
      figures += " uss=" + std::to_string(total.uss_kib) + " anon=" + std::to_string(total.anon_kib);
      memory_read = true;
    };
    if (cpu_for_ms > 0) {
      if (!memory_read && uss_at_ms <= cpu_from) read_memory();
      sleep_until_ms(cpu_from);
      before = cpu_ticks(descendants(child));
      if (!memory_read && uss_at_ms <= cpu_to) read_memory();
      sleep_until_ms(cpu_to);
      long spent = 0;
      // A process started within the window counts from nothing.
      for (const auto& [pid, ticks] : cpu_ticks(descendants(child))) spent += ticks - before[pid];
      char cpu[32];
      std::snprintf(cpu, sizeof cpu, " cpu=%.1f", 100.0 * spent / sysconf(_SC_CLK_TCK) / (cpu_for_ms / 1000.0));
      figures += cpu;
    }
    if (!memory_read) read_memory();
  }
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
  XCloseDisplay(d);
  if (elapsed < 0) {
    std::fprintf(stderr, "first_paint: nothing seen within %d ms\n", timeout_ms);
    return 1;
  }
  std::printf("%ld%s\n", elapsed, figures.c_str());
  return 0;
}
