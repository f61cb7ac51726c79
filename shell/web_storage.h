#pragma once
// The page's command for its storage: clear_web_storage removes everything the
// web view keeps for its pages, so that what the page had removed is no longer
// in the storage's files either. The page writes back what it keeps.
#include "framework/command.h"

namespace op {

fw::CommandSet web_storage_commands();

}  // namespace op
