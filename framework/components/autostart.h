#pragma once
// Start at log-in through an XDG autostart entry. Registered by applications
// that offer it; it writes nothing until enable() is called.
#include <memory>
#include <string>
#include <vector>

#include "framework/component.h"
#include "framework/result.h"

namespace fw {

class Autostart : public Component {
 public:
  static constexpr std::string_view kName = "autostart";
  explicit Autostart(std::vector<std::string> extra_args = {}) : extra_args_(std::move(extra_args)) {}
  std::string_view name() const override { return kName; }
  Result<> initialize(App& app) override;

  Result<> enable();
  Result<> disable();
  bool is_enabled() const;

 private:
  std::string entry_path() const;
  std::vector<std::string> extra_args_;
  std::string identifier_;
  std::string product_name_;
  std::string program_;
};

}  // namespace fw
