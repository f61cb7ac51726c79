#pragma once
#include <string_view>

#include "framework/result.h"

namespace fw {

class App;
struct RestartState;

// A unit registered on the builder. Components are initialised inside
// Builder::build in registration order; a failure fails the build.
class Component {
 public:
  virtual ~Component() = default;
  virtual std::string_view name() const = 0;
  virtual Result<> initialize(App& app) = 0;
  // Called once when the application exits (loop ended or exit requested).
  virtual void on_exit(App&) {}
  // The program is about to start again in place (see restart_state.h): what
  // must outlive this image goes into `state`, for initialize() to take over.
  virtual void before_restart(App&, RestartState&) {}
};

}  // namespace fw
