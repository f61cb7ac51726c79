#pragma once
// Links of the application's URL schemes: accepts a command line that is a
// single link, keeps it as the current link and announces it.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component.h"
#include "framework/result.h"

namespace fw {

class DeepLink : public Component {
 public:
  static constexpr std::string_view kName = "deep-link";
  // Payload: a JSON array of URL texts.
  static constexpr std::string_view kNewUrlEvent = "deep-link://new-url";

  std::string_view name() const override { return kName; }
  // Reads the schemes from the context's "deep-link" settings and the
  // process's own command line.
  Result<> initialize(App& app) override;

  // Accepts `args` (program path first) when they are exactly one link of a
  // configured scheme; the link becomes current and is announced at once.
  // Whether they were accepted.
  bool handle_args(App& app, const std::vector<std::string>& args);
  const std::optional<std::string>& current() const { return current_; }
  const std::vector<std::string>& schemes() const { return schemes_; }

  // Makes this program the current user's handler of every configured scheme.
  Result<> register_all(App& app);

 private:
  std::vector<std::string> schemes_;
  std::optional<std::string> current_;
};

// The URL's serialisation when `args` holds exactly one argument after the
// program path and it is an absolute URL of one of `schemes`.
std::optional<std::string> accept_link(const std::vector<std::string>& args,
                                       const std::vector<std::string>& schemes);

}  // namespace fw
