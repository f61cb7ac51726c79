// The secure-storage commands over the real Secret Service. Each suite expects
// the environment that scripts/with-keyring.sh sets up for it.
#include <string>

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "framework/secret_store.h"
#include "shell/secure_storage.h"

namespace op {
namespace {

using nlohmann::json;

// The identifier passed to the commands; it ends every target, and the tests below expect it as
// the item's xdg:schema.
constexpr const char* kId = "org.example.keyringtest";

// What the reply was called with; answered lets call wait for an asynchronous answer.
struct Answer {
  bool answered = false;
  bool ok = false;
  json value;
  std::string error;
};

using Body = void (*)(fw::SecretStore&, std::string_view, const json&, fw::CommandReply);

class StoreTest : public testing::Test {
 protected:
  std::unique_ptr<fw::SecretStore> store = fw::make_platform_secret_store();

  // Runs a command body, then spins the default GLib main context until the reply has been called,
  // so a store that answers through that loop can finish.
  Answer call(Body body, const json& args) {
    Answer a;
    // The callback writes to the local a by reference; call does not return before the reply has
    // run.
    body(*store, kId, args, fw::CommandReply([&a](bool ok, const json& value, const std::string& error) {
           a = Answer{true, ok, value, error};
         }));
    while (!a.answered) g_main_context_iteration(nullptr, TRUE);
    return a;
  }
  Answer get(const std::string& key) { return call(secure_get, {{"key", key}}); }
  Answer set(const std::string& key, const std::string& value) {
    return call(secure_set, {{"key", key}, {"value", value}});
  }
  Answer del(const std::string& key) { return call(secure_delete, {{"key", key}}); }
};

// Direct access to the store, as another program would have it.
struct Schema {
  // A schema named by the test identifier, with string attributes target and user, the attributes
  // the commands' items are checked for below.
  SecretSchema* p = secret_schema_new(kId, SECRET_SCHEMA_NONE, "target", SECRET_SCHEMA_ATTRIBUTE_STRING, "user",
                                      SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
  ~Schema() { secret_schema_unref(p); }
};

// Returns every item whose target matches, whatever its user, with secrets loaded; the caller
// frees the list.
GList* items_with_target(const std::string& target) {
  Schema schema;
  g_autoptr(GHashTable) attrs = secret_attributes_build(schema.p, "target", target.c_str(), nullptr);
  g_autoptr(GError) err = nullptr;
  g_autoptr(SecretService) service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &err);
  EXPECT_TRUE(service) << (err ? err->message : "");
  GList* items = secret_service_search_sync(service, schema.p, attrs, static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &err);
  EXPECT_EQ(err, nullptr) << err->message;
  return items;
}

using Keyring = StoreTest;

TEST_F(Keyring, MissingKeyReadsAsNullAndDeletesAsSuccess) {
  Answer got = get("never-stored");
  ASSERT_TRUE(got.ok) << got.error;
  EXPECT_TRUE(got.value.is_null());
  Answer removed = del("never-stored");
  ASSERT_TRUE(removed.ok) << removed.error;
  EXPECT_TRUE(removed.value.is_null());
}

TEST_F(Keyring, ValuesRoundTripExactly) {
  // Multibyte text, the empty string and plain ASCII must each come back through get unchanged;
  // the empty value must be stored, not read as absent.
  const std::string values[] = {"gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x94\x91 \xE4\xB8\xAD", "", "plain"};
  for (const auto& value : values) {
    Answer stored = set("round-trip", value);
    ASSERT_TRUE(stored.ok) << stored.error;
    EXPECT_TRUE(stored.value.is_null());
    Answer got = get("round-trip");
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.value, value);
  }
  ASSERT_TRUE(del("round-trip").ok);
  EXPECT_TRUE(get("round-trip").value.is_null());
}

TEST_F(Keyring, StoredFormIsOneTextItemPerTarget) {
  ASSERT_TRUE(set("form", "first").ok);
  // A second set under the same key replaces the first, leaving one item whose label is the target
  // and whose secret is text/plain.
  ASSERT_TRUE(set("form", "second").ok);
  GList* items = items_with_target(std::string("form.") + kId);
  ASSERT_EQ(g_list_length(items), 1u);
  auto* item = SECRET_ITEM(items->data);
  g_autoptr(GHashTable) attrs = secret_item_get_attributes(item);
  EXPECT_STREQ(static_cast<const char*>(g_hash_table_lookup(attrs, "user")), "form");
  EXPECT_STREQ(static_cast<const char*>(g_hash_table_lookup(attrs, "xdg:schema")), kId);
  g_autofree char* label = secret_item_get_label(item);
  EXPECT_STREQ(label, (std::string("form.") + kId).c_str());
  g_autoptr(SecretValue) value = secret_item_get_secret(item);
  ASSERT_TRUE(value);
  EXPECT_STREQ(secret_value_get_text(value), "second");
  EXPECT_STREQ(secret_value_get_content_type(value), "text/plain");
  g_list_free_full(items, g_object_unref);
  ASSERT_TRUE(del("form").ok);
}

TEST_F(Keyring, ForeignItemWithBytesThatAreNotUtf8) {
  // Written under the same target by someone else, with another user name.
  Schema schema;
  const std::string target = std::string("foreign.") + kId;
  // Binary bytes stored under the entry's target that get must reject rather than return.
  const char bytes[] = {'\xFF', '\xFE', 'a', '\0'};
  g_autoptr(SecretValue) value = secret_value_new(bytes, sizeof bytes, "application/octet-stream");
  g_autoptr(GError) err = nullptr;
  ASSERT_TRUE(secret_password_store_binary_sync(schema.p, SECRET_COLLECTION_DEFAULT, "foreign", value, nullptr,
                                                &err, "target", target.c_str(), "user", "somebody else", nullptr))
      << err->message;
  Answer got = get("foreign");
  EXPECT_FALSE(got.ok);
  EXPECT_EQ(got.error, "Data is not UTF-8 encoded");
  // Deleting by target takes the foreign item too.
  ASSERT_TRUE(del("foreign").ok);
  EXPECT_TRUE(get("foreign").value.is_null());
}

TEST_F(Keyring, AWriteReplacesWhateverAReadWouldFind) {
  // Items under the entry's target written by someone else: another user
  // name, or none at all.
  struct Foreign {
    const char* key;
    const char* user;  // nullptr: no user attribute
  };
  // One foreign item has another user and the other has no user attribute; get must find both, and
  // set must replace both.
  for (const Foreign& foreign : {Foreign{"other-user", "somebody else"}, Foreign{"no-user", nullptr}}) {
    SCOPED_TRACE(foreign.key);
    Schema schema;
    const std::string target = std::string(foreign.key) + "." + kId;
    g_autoptr(GHashTable) attrs = secret_attributes_build(schema.p, "target", target.c_str(), nullptr);
    if (foreign.user) g_hash_table_insert(attrs, g_strdup("user"), g_strdup(foreign.user));
    g_autoptr(GError) err = nullptr;
    ASSERT_TRUE(secret_password_storev_sync(schema.p, attrs, SECRET_COLLECTION_DEFAULT, "foreign", "old secret",
                                            nullptr, &err))
        << err->message;
    ASSERT_EQ(get(foreign.key).value, "old secret");

    Answer stored = set(foreign.key, "new secret");
    ASSERT_TRUE(stored.ok) << stored.error;
    EXPECT_EQ(get(foreign.key).value, "new secret");
    GList* items = items_with_target(target);
    ASSERT_EQ(g_list_length(items), 1u);
    g_autoptr(GHashTable) kept = secret_item_get_attributes(SECRET_ITEM(items->data));
    // After the write the single item carries the key as its user, so set replaced the foreign
    // item instead of adding another beside it.
    EXPECT_STREQ(static_cast<const char*>(g_hash_table_lookup(kept, "user")), foreign.key);
    g_list_free_full(items, g_object_unref);
    ASSERT_TRUE(del(foreign.key).ok);
  }
}

TEST_F(Keyring, LimitsHoldBeforeTheStore) {
  // 1281 ASCII characters are 2562 UTF-16 bytes, over 2560, so the call is rejected before the
  // store; 1280 is exactly the limit and passes.
  EXPECT_EQ(set("limit", std::string(1281, 'v')).error,
            "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars");
  ASSERT_TRUE(set("limit", std::string(1280, 'v')).ok);
  EXPECT_EQ(get("limit").value, std::string(1280, 'v'));
  ASSERT_TRUE(del("limit").ok);
}

// Runs on its own: nothing can unlock the collection again without a prompt.
using KeyringLocked = StoreTest;

// Once the default collection is locked, get, set and delete must each reject with the failure
// prefix.
TEST_F(KeyringLocked, LockedCollectionIsAFailureNotAPromptOrAMiss) {
  ASSERT_TRUE(set("locked", "value").ok);
  {
    g_autoptr(GError) err = nullptr;
    g_autoptr(SecretService) service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &err);
    ASSERT_TRUE(service);
    g_autoptr(SecretCollection) collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &err);
    ASSERT_TRUE(collection);
    // secret_service_lock_sync takes a GList of objects; a one-element list on the stack serves.
    GList objects{collection, nullptr, nullptr};
    ASSERT_GE(secret_service_lock_sync(service, &objects, nullptr, nullptr, &err), 1) << (err ? err->message : "");
  }
  const std::string prefix = "Platform secure storage failure: ";
  for (Answer a : {get("locked"), set("locked", "other"), del("locked")}) {
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error.rfind(prefix, 0), 0u) << a.error;
  }
}

using Unreachable = StoreTest;

// Run where no secret service can be reached: each command rejects with the unavailable prefix
// followed by a non-empty detail.
TEST_F(Unreachable, EveryCommandReportsTheStoreAsUnreachable) {
  const std::string prefix = "Couldn't access platform secure storage: ";
  for (Answer a : {get("k"), set("k", "v"), del("k")}) {
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error.rfind(prefix, 0), 0u) << a.error;
    EXPECT_GT(a.error.size(), prefix.size()) << "the detail is missing";
  }
}

}  // namespace
}  // namespace op
