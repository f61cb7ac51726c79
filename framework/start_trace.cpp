/*
 * Prints timestamped start steps to standard error only when the trace variable is set, flushing
 * each line at once.
 */
#include "framework/start_trace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace fw {

bool start_traced() {
  // The variable is read once, so setting it later has no effect.
  static const bool on = std::getenv("OP_START_TRACE") != nullptr;
  return on;
}

void trace_start(std::string_view step) {
  if (!start_traced()) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // tv_sec 1 and tv_nsec 234567890 print "1234.567": whole milliseconds, then the microseconds
  // within them.
  std::fprintf(stderr, "op-start %lld.%03ld shell %.*s\n", static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000,
               (now.tv_nsec / 1000) % 1000, static_cast<int>(step.size()), step.data());
  std::fflush(stderr);
}

}  // namespace fw
