#pragma once
// The asset table compiled into the executable. Its definition is generated
// at build time from an exported web folder (see asset-table-gen).
#include "framework/assets/asset_table.h"

namespace op {
const fw::AssetTable& embedded_assets();
}
