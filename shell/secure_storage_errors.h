#pragma once
// The texts with which the secure-storage commands reject a call.
#include <string>
#include <string_view>

#include "framework/secret_store.h"

namespace op {

inline constexpr std::string_view kNotUtf8Text = "Data is not UTF-8 encoded";

std::string secure_storage_error_text(const fw::SecretError& error);

}  // namespace op
