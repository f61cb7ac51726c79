// Takes the X server of $DISPLAY for itself (a server grab: the server answers
// no other client until it ends), writes its process id to the file given, and
// waits to be ended. Another client's XOpenDisplay or XGetImage then blocks.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "hold_display: no display\n");
    return 2;
  }
  XGrabServer(d);
  XSync(d, False);
  if (argc > 1) {
    // Written only once the grab is in, so that the file says the display is held.
    std::FILE* f = std::fopen(argv[1], "w");
    if (!f) return 2;
    std::fprintf(f, "%d\n", static_cast<int>(getpid()));
    std::fclose(f);
  }
  for (;;) pause();
}
