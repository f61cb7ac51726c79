#pragma once
// Files the pages save (a download): into the desktop's download folder, and a
// file never replaces another.
#include <webkit2/webkit2.h>

namespace fw::linux {

// Decides every download of the context from now on: each is saved under a
// free name (see free_download_name).
void decide_downloads(WebKitWebContext* context);

}  // namespace fw::linux
