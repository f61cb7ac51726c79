/*
 * Turns a storage key and the application identifier into a secret-store entry and checks its
 * fields against fixed size limits before any store sees them. The target, which is also passed as
 * the item's label, is the key, a dot and the identifier. A failed check returns a message that
 * names the attribute and its limit.
 */
#include "shell/secure_entry.h"

#include "shell/utf_text.h"

namespace op {
namespace {

constexpr std::string_view kComment = "Orvantance Pellit secure storage 1";

constexpr std::size_t kUserLimit = 513;
constexpr std::size_t kTargetLimit = 32767;
constexpr std::size_t kAliasLimit = 256;
constexpr std::size_t kCommentLimit = 256;
constexpr std::size_t kValueLimit = 2560;  // bytes of UTF-16

fw::Error too_long(std::string_view attribute, std::size_t limit) {
  return fw::error("Attribute '" + std::string(attribute) + "' is longer than platform limit of " +
                   std::to_string(limit) + " chars");
}

}  // namespace

SecureEntry secure_entry(std::string_view key, std::string_view identifier) {
  SecureEntry entry;
  entry.target.append(key).append(".").append(identifier);
  entry.user = key;
  entry.comment = kComment;
  return entry;
}

fw::Result<> check_entry_limits(const SecureEntry& entry) {
  if (entry.user.size() > kUserLimit) return too_long("user", kUserLimit);
  if (entry.target.empty() || entry.target.size() > kTargetLimit) return too_long("target", kTargetLimit);
  if (entry.alias.size() > kAliasLimit) return too_long("target alias", kAliasLimit);
  if (entry.comment.size() > kCommentLimit) return too_long("comment", kCommentLimit);
  return {};
}

fw::Result<> check_value_limit(std::string_view value) {
  // The value counts two bytes per unit: 1280 ASCII characters give 2560 and pass, while 1281 give
  // 2562 and fail.
  if (utf16_length(value) * 2 > kValueLimit) return too_long("password encoded as UTF-16", kValueLimit);
  return {};
}

fw::SecretItem secret_item(const SecureEntry& entry, std::string_view identifier) {
  return fw::SecretItem{std::string(identifier), entry.target, entry.user, entry.target};
}

}  // namespace op
