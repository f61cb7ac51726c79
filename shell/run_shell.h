#pragma once
#include <functional>

#include "framework/assets/asset_table.h"
#include "framework/context.h"

namespace op {

using ContextFactory = std::function<fw::Context()>;

// The shell's real main: start-up, the event loop, and the process's exit
// status. Does not return before the application ends.
int run_shell(int argc, char** argv, const fw::AssetTable& assets);

// The same start-up with another way of creating the application context.
int run_shell_with(int argc, char** argv, ContextFactory create_context);

}  // namespace op
