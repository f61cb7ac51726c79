#pragma once
// WebKitGTK's process launcher ends the whole program (g_error) when a helper
// process it started (web or network process) dies before it has reported its
// process id to the launcher: killed as it starts, or failing at once. Nothing
// in the program can stop that abort or step around it, so the framework keeps
// the program going the one way that is left: it starts the program again in
// place (same process, a new image), carrying over its waiting arguments, its
// windows' page losses and whether they were hidden. A window whose page kept
// getting lost then shows its message as it would have.
#include <optional>

#include <glib.h>

#include "framework/restart_state.h"

namespace fw {
class App;
}

namespace fw::linux {

// What an earlier life of this process left for this one, taken out of the
// environment (so that no child inherits it). The earlier life's engine helpers
// are waited for (and ended when they take too long), so that no two of them work
// on the same stored data; its other children are reaped when they end.
std::optional<RestartState> take_over_earlier_life();

// While it exists: a launcher's abort for a helper that died as it started
// starts `app` again in place instead.
class RestartOnHelperDeath {
 public:
  explicit RestartOnHelperDeath(App& app);
  ~RestartOnHelperDeath();
  RestartOnHelperDeath(const RestartOnHelperDeath&) = delete;
  RestartOnHelperDeath& operator=(const RestartOnHelperDeath&) = delete;

 private:
  guint handler_ = 0;
};

// Whether a fatal message of the engine is its launcher giving up on a helper that died as it started.
bool is_helper_death_at_start(const char* message);

}  // namespace fw::linux
