#pragma once
// This product's configuration for the framework.
#include "framework/assets/asset_table.h"
#include "framework/context.h"

namespace op {

inline constexpr const char* kProductName = "Orvantance Pellit";
// Names the secret-store service, the single-instance lock and socket, the
// page's data folder and the URL-scheme handler entry. Changing it orphans
// stored credentials and page data.
inline constexpr const char* kApplicationIdentifier = "com.orvantancepellit.desktop";
inline constexpr const char* kDeepLinkScheme = "orvantancepellit";

fw::Context create_application_context(const fw::AssetTable& assets);

fw::PermissionCatalogue permission_catalogue();
fw::Icon default_window_icon();

}  // namespace op
