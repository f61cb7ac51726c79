#pragma once
// The application's icon as a PNG file, for the desktop's icon lookups.
#include <string>

#include "framework/context.h"
#include "framework/result.h"

namespace fw::linux {

// The PNG bytes of `icon`; an error when its pixels do not match its size.
Result<std::string> icon_png(const Icon& icon);

}  // namespace fw::linux
