#pragma once
// One running instance per user session. The first instance holds the lock
// file "<identifier>-sim" and listens on the socket "<identifier>-siw" in the
// user's runtime folder; a later launch sends its working directory and
// arguments there, waits until they are handled and exits with status 0.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/component.h"

namespace fw {

using SecondInstanceCallback =
    std::function<void(App& app, const std::vector<std::string>& args, const std::string& cwd)>;

std::unique_ptr<Component> make_single_instance(SecondInstanceCallback callback);

}  // namespace fw
