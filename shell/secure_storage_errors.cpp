/*
 * Prefixes the store's error detail according to its kind; every kind except Unavailable gets the
 * failure prefix.
 */
#include "shell/secure_storage_errors.h"

namespace op {

std::string secure_storage_error_text(const fw::SecretError& error) {
  switch (error.kind) {
    case fw::SecretError::Kind::Unavailable:
      return "Couldn't access platform secure storage: " + error.detail;
    case fw::SecretError::Kind::Failure:
      break;
  }
  return "Platform secure storage failure: " + error.detail;
}

}  // namespace op
