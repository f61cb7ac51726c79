#pragma once
#include <string>
#include <vector>

#include "framework/app.h"

namespace op {

// A later launch handed its arguments over: bring the window forward. Links
// among the arguments have already been delivered by the deep-link component.
void on_second_instance(fw::App& app, const std::vector<std::string>& args, const std::string& cwd);

}  // namespace op
