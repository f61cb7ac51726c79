#pragma once
#include <optional>
#include <string>

#include "framework/context.h"
#include "framework/result.h"
#include "shell/run_shell.h"

namespace op {

inline constexpr size_t kContextThreadStack = 8 * 1024 * 1024;

struct ContextOutcome {
  enum class Kind { Ready, ThreadNotStarted, CreationFailed } kind;
  std::optional<fw::Context> context;
  std::string detail;
};

// Runs `create` on a thread of its own with an 8 MiB stack and waits for it.
ContextOutcome create_context_on_thread(const ContextFactory& create);

}  // namespace op
