#pragma once
// An off-by-default trace of the start: with OP_START_TRACE set, each step
// prints its wall-clock time (milliseconds since the epoch, so the page's own
// Date.now() marks line up with it) to standard error.
#include <string_view>

namespace fw {

void trace_start(std::string_view step);
// Whether the trace is on, for steps that cost something to watch.
bool start_traced();

}  // namespace fw
