#pragma once
#include <string_view>

#include "framework/result.h"

namespace fw {

class App;

// A unit registered on the builder. Components are initialised inside
// Builder::build in registration order; a failure fails the build.
class Component {
 public:
  virtual ~Component() = default;
  virtual std::string_view name() const = 0;
  virtual Result<> initialize(App& app) = 0;
  // Called once when the application exits (loop ended or exit requested).
  virtual void on_exit(App&) {}
};

}  // namespace fw
