/*
 * Unit tests for the secure-storage commands and their helpers: UTF-8 checking and UTF-16
 * counting, the entry built for a key under the app identifier, the per-attribute platform limits,
 * and the error texts. The command tests run secure_get, secure_set and secure_delete against
 * FakeStore. FakeStore records every request in `seen` and holds each answer until answer() runs
 * it, so a test can tell whether a command reached the store and when it replied. call() links a
 * command to an Answer through reply_into and then releases the store's answers.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/secure_entry.h"
#include "shell/secure_storage.h"
#include "shell/secure_storage_errors.h"
#include "shell/utf_text.h"

namespace op {
namespace {

using nlohmann::json;

// Expected texts of the user and value limit failures, shared by the entry, value and command
// tests.
const std::string kUserTooLong = "Attribute 'user' is longer than platform limit of 513 chars";
const std::string kValueTooLong = "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars";

// Builds `piece` copied `times` times, so repeat("\xC3\xBC", 257) is 514 bytes long.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(Utf8, ValidityTable) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"gr\xC3\xBC\xC3\x9F", true},               // ü ß
      {"\xE2\x82\xAC", true},                     // €
      {"\xF0\x9F\x94\x91", true},                 // 🔑
      {"\xF4\x8F\xBF\xBF", true},                 // U+10FFFF
      {std::string("a\0b", 3), true},             // NUL is a character
      {"\xC3", false},                            // cut off
      {"\xE2\x82", false},                        // cut off
      {"\xF0\x9F\x94", false},                    // cut off at the end
      {"\x80", false},                            // stray continuation
      {"\xC0\xAF", false},                        // overlong '/'
      {"\xE0\x80\xAF", false},                    // overlong
      {"\xF0\x80\x80\xAF", false},                // overlong
      {"\xED\xA0\x80", false},                    // surrogate D800
      {"\xF4\x90\x80\x80", false},                // above U+10FFFF
      {"\xFF", false},
      {"\xC3\x28", false},                        // bad continuation
  };
  // PrintToString shows a failing case's bytes escaped, so the message names the case.
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(Utf16Length, CountsSurrogatePairsTwice) {
  EXPECT_EQ(utf16_length(""), 0u);
  EXPECT_EQ(utf16_length("abc"), 3u);
  EXPECT_EQ(utf16_length("\xC3\xBC\xE2\x82\xAC"), 2u);        // ü €
  // A four-byte sequence adds two units and each shorter one adds one: 1 + 2 + 1 = 4.
  EXPECT_EQ(utf16_length("a\xF0\x9F\x94\x91z"), 4u);         // a 🔑 z
}

TEST(SecureEntry, DescribesTheKeyUnderTheIdentifier) {
  // The key becomes the user and, joined to the identifier with a dot, the target; secret_item
  // then adds the identifier as the service.
  SecureEntry e = secure_entry("mytoken", "com.example.app");
  EXPECT_EQ(e.target, "mytoken.com.example.app");
  EXPECT_EQ(e.user, "mytoken");
  EXPECT_EQ(e.alias, "");
  EXPECT_FALSE(e.comment.empty());
  fw::SecretItem item = secret_item(e, "com.example.app");
  EXPECT_EQ(item.service, "com.example.app");
  EXPECT_EQ(item.target, e.target);
  EXPECT_EQ(item.user, "mytoken");
}

TEST(SecureEntry, KeyLimitIsInUtf8Bytes) {
  // The user limit counts bytes: 513 ASCII bytes pass and 514 fail, and 257 two-byte characters
  // fail too at 514 bytes.
  EXPECT_TRUE(check_entry_limits(secure_entry(repeat("k", 513), "id")).ok());
  auto over = check_entry_limits(secure_entry(repeat("k", 514), "id"));
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), kUserTooLong);
  // 257 two-byte characters: 257 characters but 514 bytes.
  EXPECT_EQ(check_entry_limits(secure_entry(repeat("\xC3\xBC", 257), "id")).error(), kUserTooLong);
}

TEST(SecureEntry, TargetLimitIsCheckedAfterTheUser) {
  // A short key with a very long identifier fails on the target alone.
  auto r = check_entry_limits(secure_entry("k", repeat("i", 32766)));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Attribute 'target' is longer than platform limit of 32767 chars");
  // The target is key, dot, identifier: "k" with 32766 characters comes to 32768, over 32767,
  // while 32765 gives exactly 32767 and passes.
  EXPECT_TRUE(check_entry_limits(secure_entry("k", repeat("i", 32765))).ok());
}

TEST(SecureEntry, ValueLimitCountsUtf16Units) {
  struct Case {
    const char* what;
    std::string value;
    bool ok;
  };
  // The boundary lies between 1280 and 1281 UTF-16 units, although the message quotes 2560: 640
  // astral characters are 1280 units and pass, and one more unit of either kind fails.
  const Case cases[] = {
      {"empty", "", true},
      {"1280 ascii", repeat("v", 1280), true},
      {"1281 ascii", repeat("v", 1281), false},
      {"1280 three-byte", repeat("\xE2\x82\xAC", 1280), true},  // 3840 UTF-8 bytes, still 1280 units
      {"640 astral", repeat("\xF0\x9F\x94\x91", 640), true},
      {"640 astral and one more", repeat("\xF0\x9F\x94\x91", 640) + "v", false},
      {"641 astral", repeat("\xF0\x9F\x94\x91", 641), false},
  };
  for (const auto& c : cases) {
    auto r = check_value_limit(c.value);
    EXPECT_EQ(r.ok(), c.ok) << c.what;
    // Only a failing case has an error text to compare.
    if (!r.ok()) {
      EXPECT_EQ(r.error(), kValueTooLong) << c.what;
    }
  }
}

// The error kind picks the prefix, and the store's own message follows the colon.
TEST(SecureStorageErrors, PrefixByKind) {
  EXPECT_EQ(secure_storage_error_text({fw::SecretError::Kind::Unavailable, "no bus"}),
            "Couldn't access platform secure storage: no bus");
  EXPECT_EQ(secure_storage_error_text({fw::SecretError::Kind::Failure, "locked"}),
            "Platform secure storage failure: locked");
}

// A store whose answers wait until the test releases them, so that a command
// can be seen to answer only once the store has.
class FakeStore : public fw::SecretStore {
 public:
  // Keyed by target, the only field a lookup uses.
  std::map<std::string, std::string> items;  // by target
  // When set, every request answers with this error and leaves `items` unchanged.
  std::optional<fw::SecretError> fail;
  // Filled when a request is made, before any answer, so an empty `seen` proves that a command
  // stopped before the store.
  std::vector<fw::SecretItem> seen;
  std::vector<std::function<void()>> pending;

  // A missing target answers with no value and no error; with `fail` set the answer has no value
  // and the error.
  void lookup(const fw::SecretItem& item, std::function<void(fw::SecretLookup)> done) override {
    seen.push_back(item);
    // The queued closures capture `this`, so the store must outlive any request not yet answered.
    pending.push_back([this, item, done] {
      if (fail) return done({std::nullopt, fail});
      auto it = items.find(item.target);
      done({it == items.end() ? std::nullopt : std::optional(it->second), std::nullopt});
    });
  }
  void store(const fw::SecretItem& item, std::string secret,
             std::function<void(std::optional<fw::SecretError>)> done) override {
    seen.push_back(item);
    pending.push_back([this, item, secret, done] {
      if (!fail) items[item.target] = secret;
      done(fail);
    });
  }
  void remove(const fw::SecretItem& item, std::function<void(std::optional<fw::SecretError>)> done) override {
    seen.push_back(item);
    pending.push_back([this, item, done] {
      if (!fail) items.erase(item.target);
      done(fail);
    });
  }
  void answer() {
    // Taking the queue out first means a request made by a callback during this round waits for
    // the next answer() instead of running now; clear() leaves the moved-from vector in a known
    // empty state.
    auto now = std::move(pending);
    pending.clear();
    for (auto& f : now) f();
  }
};

// `answered` stays false until the reply fires, which separates a reply that never came from one
// with `ok` false.
struct Answer {
  bool answered = false;
  bool ok = false;
  json value;
  std::string error;
};

fw::CommandReply reply_into(Answer& a) {
  // `a` is captured by reference, so the Answer must still exist when the reply fires.
  return fw::CommandReply([&a](bool ok, const json& value, const std::string& error) {
    a = Answer{true, ok, value, error};
  });
}

using Body = void (*)(fw::SecretStore&, std::string_view, const json&, fw::CommandReply);

class SecureCommands : public testing::Test {
 protected:
  FakeStore store;
  const std::string id = "com.example.app";

  // Queued answers run once, after the command returns; a request the command makes from inside a
  // store callback stays pending and is never answered here.
  Answer call(Body body, const json& args) {
    Answer a;
    body(store, id, args, reply_into(a));
    store.answer();
    return a;
  }
};

TEST_F(SecureCommands, SetGetDeleteRoundTrip) {
  // The literal is split because 'c' is a hex digit and would otherwise extend the \xA9 escape.
  const std::string value = "s\xC3\xA9" "cret \xF0\x9F\x94\x91";
  Answer set = call(secure_set, {{"key", "tok"}, {"value", value}});
  ASSERT_TRUE(set.ok) << set.error;
  EXPECT_TRUE(set.value.is_null());
  ASSERT_EQ(store.seen.size(), 1u);
  EXPECT_EQ(store.seen[0].service, id);
  EXPECT_EQ(store.seen[0].target, "tok." + id);
  EXPECT_EQ(store.seen[0].user, "tok");
  // The store receives the value's bytes unchanged.
  EXPECT_EQ(store.items.at("tok." + id), value);

  Answer got = call(secure_get, {{"key", "tok"}});
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.value, value);

  Answer del = call(secure_delete, {{"key", "tok"}});
  ASSERT_TRUE(del.ok);
  EXPECT_TRUE(del.value.is_null());
  Answer gone = call(secure_get, {{"key", "tok"}});
  ASSERT_TRUE(gone.ok);
  // A missing item is a success with a null value, not an error.
  EXPECT_TRUE(gone.value.is_null());
}

TEST_F(SecureCommands, AnswersOnlyWhenTheStoreHasAnswered) {
  Answer a;
  secure_get(store, id, {{"key", "tok"}}, reply_into(a));
  // The command returned without replying; the reply waits for the store.
  EXPECT_FALSE(a.answered);
  store.answer();
  EXPECT_TRUE(a.answered);
}

TEST_F(SecureCommands, StoredBytesThatAreNotUtf8AreRejected) {
  // Split for the same reason as above ('a' is a hex digit); the bytes are placed directly in the
  // store, past secure_set's checks.
  store.items["tok." + id] = "\xFF\xFE" "a";
  Answer got = call(secure_get, {{"key", "tok"}});
  EXPECT_FALSE(got.ok);
  EXPECT_EQ(got.error, "Data is not UTF-8 encoded");
}

TEST_F(SecureCommands, StoreErrorsBecomeTheirTexts) {
  store.fail = fw::SecretError{fw::SecretError::Kind::Unavailable, "no bus"};
  // The same Unavailable error must give the same text from all three commands.
  for (auto [body, args] : {std::pair<Body, json>{secure_get, {{"key", "k"}}},
                            {secure_set, {{"key", "k"}, {"value", "v"}}},
                            {secure_delete, {{"key", "k"}}}}) {
    Answer a = call(body, args);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, "Couldn't access platform secure storage: no bus");
  }
  store.fail = fw::SecretError{fw::SecretError::Kind::Failure, "locked"};
  EXPECT_EQ(call(secure_set, {{"key", "k"}, {"value", "v"}}).error, "Platform secure storage failure: locked");
}

TEST_F(SecureCommands, LimitsRejectEveryCommandBeforeTheStore) {
  // A 514-byte key is one byte over the user limit; the 5000-character value is also too long, yet
  // the user error is the one reported.
  const std::string key = repeat("k", 514);
  for (auto [body, args] : {std::pair<Body, json>{secure_get, {{"key", key}}},
                            {secure_set, {{"key", key}, {"value", repeat("v", 5000)}}},
                            {secure_delete, {{"key", key}}}}) {
    Answer a = call(body, args);
    EXPECT_TRUE(a.answered);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, kUserTooLong);
  }
  EXPECT_EQ(call(secure_set, {{"key", "k"}, {"value", repeat("v", 1281)}}).error, kValueTooLong);
  // None of the rejected calls above reached the store.
  EXPECT_TRUE(store.seen.empty());

  // A 1280-character ASCII value sits exactly at the limit and is stored whole.
  EXPECT_TRUE(call(secure_set, {{"key", "k"}, {"value", repeat("v", 1280)}}).ok);
  EXPECT_EQ(store.items.at("k." + id).size(), 1280u);
}

TEST_F(SecureCommands, BadArgumentsAreRejectedBeforeTheStore) {
  Answer no_key = call(secure_get, json::object());
  EXPECT_FALSE(no_key.ok);
  // rfind(prefix, 0) == 0 checks only that the error starts with the prefix; the detail after it
  // is not pinned.
  EXPECT_EQ(no_key.error.rfind("invalid args `key` for command `secure_get`: ", 0), 0u) << no_key.error;
  Answer no_value = call(secure_set, {{"key", "k"}});
  EXPECT_EQ(no_value.error.rfind("invalid args `value` for command `secure_set`: ", 0), 0u) << no_value.error;
  Answer number_key = call(secure_delete, {{"key", 7}});
  EXPECT_EQ(number_key.error.rfind("invalid args `key` for command `secure_delete`: ", 0), 0u)
      << number_key.error;
  // A missing value is an argument fault, whatever the key's length.
  Answer long_key_no_value = call(secure_set, {{"key", repeat("k", 514)}});
  // The argument check comes before the limit check: a 514-byte key with no value reports the
  // missing value.
  EXPECT_EQ(long_key_no_value.error.rfind("invalid args `value` for command `secure_set`: ", 0), 0u)
      << long_key_no_value.error;
  EXPECT_TRUE(store.seen.empty());
}

TEST_F(SecureCommands, KeysWithANulCharacterAreRefusedRatherThanCut) {
  for (auto command : {secure_get, secure_delete}) {
    // The key is built with length 3 so that the NUL is kept; it is refused with the Failure-kind
    // prefix, and the store is never asked.
    Answer answer = call(command, {{"key", std::string("a\0b", 3)}});
    EXPECT_EQ(answer.error, "Platform secure storage failure: a key cannot contain a NUL character");
  }
  EXPECT_EQ(call(secure_set, {{"key", std::string("a\0c", 3)}, {"value", "v"}}).error,
            "Platform secure storage failure: a key cannot contain a NUL character");
  EXPECT_TRUE(store.seen.empty());
}

TEST(SecureStorageCommands, NamesTheThreeCommands) {
  // Names are collected in iteration order, and the expected list is alphabetical.
  auto commands = secure_storage_commands(std::make_shared<FakeStore>());
  std::vector<std::string> names;
  for (const auto& [name, command] : commands) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"secure_delete", "secure_get", "secure_set"}));
}

}  // namespace
}  // namespace op
