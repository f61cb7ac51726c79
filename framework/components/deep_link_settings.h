#pragma once
// Reading the deep-link component's settings and matching links against them.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/result.h"

namespace fw {

// The schemes under plugins["deep-link"]["desktop"]["schemes"]: a list of
// texts or a single text, lowercased. No settings means no schemes.
Result<std::vector<std::string>> deep_link_schemes(const nlohmann::json& plugins);

}  // namespace fw
