#pragma once
// One running instance per user session. The first instance holds the lock
// file "<identifier>-sim" and listens on the socket "<identifier>-siw" in the
// user's runtime folder; a later launch sends its working directory and
// arguments there, waits until they are handled and exits with status 0, or,
// when the running instance took no link from arguments it was given (or
// they were too long to send, or its page is lost so that nothing can deliver
// the link), fails the build with a text that says so.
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
