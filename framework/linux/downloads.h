#pragma once
// Files the pages save (a download): only the application's own pages may save
// one, into the desktop's download folder, and a file never replaces another.
#include <webkit2/webkit2.h>

namespace fw::linux {

// Decides every download of the context from now on: one that an own page
// started (a `blob:` or asset address of the own origin) is saved under a free
// name (see free_download_name); any other, such as an attachment a framed page
// of another origin answers with, is cancelled before anything is written.
void decide_downloads(WebKitWebContext* context);

// Whether a download of `uri` would be saved: an address of the own pages.
bool is_own_download(const char* uri);

}  // namespace fw::linux
