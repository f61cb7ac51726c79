#pragma once

namespace op {
// The shell's real main: start-up, the event loop, and the process's exit status.
int run_shell(int argc, char** argv);
}
