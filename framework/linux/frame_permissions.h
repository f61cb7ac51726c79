#pragma once
// Camera, microphone, screen and location for the application's own pages
// only. The engine asks the window about a request without saying which frame
// made it, so the frames of other origins are refused inside the frame itself:
// a script that runs before any of theirs, in each of their documents and the
// documents they make, takes those requests away for good. An own page that such
// a frame shows inside it counts as theirs, and stops loading.
#include <webkit2/webkit2.h>

#include <string>

namespace fw::linux {

void refuse_device_requests_off_origin(WebKitUserContentManager* content, const std::string& own_origin);

}  // namespace fw::linux
