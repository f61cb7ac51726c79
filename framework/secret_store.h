#pragma once
// Access to the desktop's secret store. Calls are asynchronous; each callback
// runs on the main thread once the store has answered.
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

struct SecretError {
  enum class Kind {
    Unavailable,  // no session bus, no secret service
    Failure,      // anything else the store reported
  };
  Kind kind;
  std::string detail;
};

// A secret is the raw bytes the store holds; callers decide how to decode.
struct SecretLookup {
  std::optional<std::string> secret;  // nothing: no such item
  std::optional<SecretError> error;
};

struct SecretItem {
  std::string service;   // the application identifier; names the schema
  std::string target;    // primary attribute
  std::string user;      // second attribute
  std::string label;
};

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual void lookup(const SecretItem& item, std::function<void(SecretLookup)> done) = 0;
  virtual void store(const SecretItem& item, std::string secret,
                     std::function<void(std::optional<SecretError>)> done) = 0;
  // Removing an item that does not exist is a success.
  virtual void remove(const SecretItem& item,
                      std::function<void(std::optional<SecretError>)> done) = 0;
};

// A copy of a secret that keeps its bytes on the heap even when short, so that
// moving it on leaves nothing behind in the object it was moved from.
inline std::string secret_copy(std::string_view bytes) {
  std::string copy;
  copy.reserve(std::max(bytes.size(), sizeof(std::string)));
  copy.assign(bytes.data(), bytes.size());
  return copy;
}

// Overwrites a temporary copy of a secret before it is released.
inline void wipe_secret(std::string& secret) {
  explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

// The Secret Service (libsecret) backend.
std::unique_ptr<SecretStore> make_platform_secret_store();

}  // namespace fw
