#pragma once
// How one secure-storage key becomes a secret-store item, and the size limits
// that every entry is held to, whatever store is underneath.
#include <string>
#include <string_view>

#include "framework/result.h"
#include "framework/secret_store.h"

namespace op {

struct SecureEntry {
  std::string target;   // "<key>.<identifier>"; the entry is found by this
  std::string user;     // the key
  std::string alias;    // always empty
  std::string comment;  // names the component that wrote the entry
};

SecureEntry secure_entry(std::string_view key, std::string_view identifier);

// The limits of the entry's own fields, in the order they are checked.
fw::Result<> check_entry_limits(const SecureEntry& entry);

// The limit of a value to be stored, counted in UTF-16 bytes.
fw::Result<> check_value_limit(std::string_view value);

fw::SecretItem secret_item(const SecureEntry& entry, std::string_view identifier);

}  // namespace op
