// SecretStore over the freedesktop Secret Service, through libsecret's
// asynchronous calls. Every call runs as a short chain of steps; each step's
// callback arrives on the main context and hands the call on or answers it.
//
// No step ever asks the service to unlock anything: an unlock shows a prompt,
// and a prompt with nobody to answer it would leave the caller waiting for
// ever. A locked item or collection is reported as a failure instead.
#include <memory>
#include <utility>
#include <vector>

#include <libsecret/secret.h>

#include "framework/linux/gobject_ptr.h"
#include "framework/secret_store.h"

namespace fw {
namespace {

template <class T, void (*Release)(T*)>
struct Releaser {
  void operator()(T* p) const {
    if (p) Release(p);
  }
};
template <class T, void (*Release)(T*)>
using Holder = std::unique_ptr<T, Releaser<T, Release>>;

// libsecret's own autoptr cleanup for SecretSchema calls g_object_unref on a
// boxed type, so the schema gets a holder of its own.
using SchemaRef = Holder<SecretSchema, secret_schema_unref>;
using TableRef = Holder<GHashTable, g_hash_table_unref>;
void unref_value(SecretValue* value) { secret_value_unref(value); }
using ValueRef = Holder<SecretValue, unref_value>;

// libsecret's item type; inside this namespace the plain name is ours.
using StoredItem = ::SecretItem;

void free_item_list(GList* items) { g_list_free_full(items, g_object_unref); }
using ItemList = Holder<GList, free_item_list>;

std::string detail_of(const GError* e) {
  g_autoptr(GError) copy = g_error_copy(e);
  g_dbus_error_strip_remote_error(copy);
  return copy->message;
}

// Whether an error means that nobody answered for the service at all, as
// opposed to the service answering with a refusal.
bool is_unreachable(const GError* e) {
  if (e->domain == G_IO_ERROR) return e->code == G_IO_ERROR_CLOSED;
  if (e->domain != G_DBUS_ERROR) return false;
  switch (e->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_NO_NETWORK:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FORK_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
    case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
    case G_DBUS_ERROR_SPAWN_FILE_INVALID:
    case G_DBUS_ERROR_SPAWN_NO_MEMORY:
      return true;
    default:
      return false;
  }
}

SecretError error_of(const GError* e) {
  return SecretError{is_unreachable(e) ? SecretError::Kind::Unavailable : SecretError::Kind::Failure,
                     detail_of(e)};
}

SecretError failure(std::string detail) {
  return SecretError{SecretError::Kind::Failure, std::move(detail)};
}

SchemaRef schema_for(const SecretItem& item) {
  return SchemaRef(secret_schema_new(item.service.c_str(), SECRET_SCHEMA_NONE, "target",
                                     SECRET_SCHEMA_ATTRIBUTE_STRING, "user",
                                     SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr));
}

// Items are found by their target alone; the user attribute is written but
// never matched on.
TableRef attributes_for(const SecretItem& item, bool with_user) {
  TableRef table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
  g_hash_table_insert(table.get(), g_strdup("target"), g_strdup(item.target.c_str()));
  if (with_user) g_hash_table_insert(table.get(), g_strdup("user"), g_strdup(item.user.c_str()));
  return table;
}

// One call in flight. Ownership passes from step to step through the
// callbacks' user data; the last step answers and drops it.
struct Call {
  SecretItem item;
  SchemaRef schema;
  linux::GPtr<SecretService> service;
  ValueRef value;  // store only
  linux::GPtr<SecretCollection> collection;        // store only: where the item goes
  std::vector<linux::GPtr<StoredItem>> replaced;   // store only: what a read finds now
  std::function<void(SecretLookup)> found;                   // lookup
  std::function<void(std::optional<SecretError>)> finished;  // store, remove
  void (*after_connect)(std::unique_ptr<Call>) = nullptr;
  void (*after_search)(std::unique_ptr<Call>, GList* items) = nullptr;

  void fail(SecretError e) {
    if (found) found(SecretLookup{std::nullopt, std::move(e)});
    else finished(std::move(e));
  }
};
using CallPtr = std::unique_ptr<Call>;

CallPtr take(gpointer data) { return CallPtr(static_cast<Call*>(data)); }

// Starts a call: gets the shared service object, then runs `next`. Sessions
// for moving secrets are opened by the steps that need them.
void connect(CallPtr call, void (*next)(CallPtr)) {
  call->after_connect = next;
  secret_service_get(
      SECRET_SERVICE_NONE, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        CallPtr call = take(data);
        g_autoptr(GError) err = nullptr;
        linux::GPtr<SecretService> service(secret_service_get_finish(result, &err));
        // Whatever the error's domain, not getting the service object means
        // the store could not be reached.
        if (!service) return call->fail(SecretError{SecretError::Kind::Unavailable, detail_of(err)});
        call->service = std::move(service);
        call->after_connect(std::move(call));
      },
      call.release());
}

// Finds the items with the call's target, unlocked ones first; `next` gets
// them (nullptr: none) unless the search failed.
void search(CallPtr call, SecretSearchFlags flags, void (*next)(CallPtr, GList*)) {
  call->after_search = next;
  TableRef attrs = attributes_for(call->item, false);
  SecretService* service = call->service.get();
  const SecretSchema* schema = call->schema.get();
  secret_service_search(
      service, schema, attrs.get(), flags, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        CallPtr call = take(data);
        g_autoptr(GError) err = nullptr;
        ItemList items(secret_service_search_finish(SECRET_SERVICE(source), result, &err));
        if (err) return call->fail(error_of(err));
        call->after_search(std::move(call), items.get());
      },
      call.release());
}

// ---- lookup ----

void lookup_read(CallPtr call, GList* items) {
  if (!items) return call->found(SecretLookup{});
  // A locked first match means there is no unlocked one.
  auto* item = static_cast<StoredItem*>(items->data);
  if (secret_item_get_locked(item)) return call->fail(failure("Cannot get secret of a locked object"));
  ValueRef value(secret_item_get_secret(item));
  if (!value) return call->fail(failure("The secret of the item could not be read"));
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  call->found(SecretLookup{secret_copy(std::string_view(bytes, length)), std::nullopt});
}

void lookup_search(CallPtr call) { search(std::move(call), SECRET_SEARCH_LOAD_SECRETS, lookup_read); }

// ---- store ----
//
// One item per target: the write replaces whatever a read would find (the
// same search), whatever its user attribute, in whichever collection.

void store_remove_replaced(CallPtr call) {
  if (call->replaced.empty()) return call->finished(std::nullopt);
  linux::GPtr<StoredItem> item = std::move(call->replaced.back());
  call->replaced.pop_back();
  secret_item_delete(
      item.get(), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        CallPtr call = take(data);
        g_autoptr(GError) err = nullptr;
        // The new secret is stored, but an old one would still be read.
        if (!secret_item_delete_finish(reinterpret_cast<StoredItem*>(source), result, &err) && err) return call->fail(error_of(err));
        store_remove_replaced(std::move(call));
      },
      call.release());
}

void store_create(CallPtr call) {
  TableRef attrs = attributes_for(call->item, true);
  const SecretSchema* schema = call->schema.get();
  SecretValue* value = call->value.get();
  const char* label = call->item.label.c_str();
  SecretCollection* collection = call->collection.get();
  secret_item_create(
      collection, schema, attrs.get(), label, value, SECRET_ITEM_CREATE_REPLACE, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        CallPtr call = take(data);
        g_autoptr(GError) err = nullptr;
        linux::GPtr<StoredItem> item(secret_item_create_finish(result, &err));
        if (!item) return call->fail(error_of(err));
        // An item with the very same attributes was updated in place.
        const char* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item.get()));
        std::erase_if(call->replaced, [path](const auto& old) {
          return g_strcmp0(g_dbus_proxy_get_object_path(G_DBUS_PROXY(old.get())), path) == 0;
        });
        store_remove_replaced(std::move(call));
      },
      call.release());
}

// Nothing is written while a match is locked: it could be neither replaced
// nor told apart from the new item.
void store_collect_replaced(CallPtr call, GList* items) {
  for (GList* i = items; i; i = i->next) {
    auto* item = static_cast<StoredItem*>(i->data);
    if (secret_item_get_locked(item)) return call->fail(failure("Cannot replace a locked object"));
    call->replaced.push_back(linux::GPtr<StoredItem>::ref(item));
  }
  store_create(std::move(call));
}

void store_find_collection(CallPtr call) {
  SecretService* service = call->service.get();
  secret_collection_for_alias(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        CallPtr call = take(data);
        g_autoptr(GError) err = nullptr;
        linux::GPtr<SecretCollection> collection(secret_collection_for_alias_finish(result, &err));
        if (err) return call->fail(error_of(err));
        // Making a default collection would need a password prompt.
        if (!collection) return call->fail(failure("No default collection to store the item in"));
        if (secret_collection_get_locked(collection.get()))
          return call->fail(failure("Cannot create an item in a locked collection"));
        call->collection = std::move(collection);
        search(std::move(call), SECRET_SEARCH_ALL, store_collect_replaced);
      },
      call.release());
}

// ---- remove ----

void remove_clear(CallPtr call) {
  TableRef attrs = attributes_for(call->item, false);
  SecretService* service = call->service.get();
  const SecretSchema* schema = call->schema.get();
  secret_service_clear(
      service, schema, attrs.get(), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        CallPtr call = take(data);
        g_autoptr(GError) err = nullptr;
        // FALSE without an error: nothing matched, which is a success.
        secret_service_clear_finish(SECRET_SERVICE(source), result, &err);
        if (err) return call->fail(error_of(err));
        call->finished(std::nullopt);
      },
      call.release());
}

// Clearing passes over locked items in silence and would report success for
// an entry that stays behind, so locked matches are looked for first.
void remove_unless_locked(CallPtr call, GList* items) {
  if (!items) return call->finished(std::nullopt);
  for (GList* i = items; i; i = i->next)
    if (secret_item_get_locked(static_cast<StoredItem*>(i->data)))
      return call->fail(failure("Cannot delete a locked object"));
  remove_clear(std::move(call));
}

void remove_search(CallPtr call) { search(std::move(call), SECRET_SEARCH_ALL, remove_unless_locked); }

class SecretServiceStore final : public SecretStore {
 public:
  void lookup(const SecretItem& item, std::function<void(SecretLookup)> done) override {
    auto call = start(item);
    call->found = std::move(done);
    connect(std::move(call), lookup_search);
  }

  void store(const SecretItem& item, std::string secret,
             std::function<void(std::optional<SecretError>)> done) override {
    auto call = start(item);
    // The value keeps its copy in libsecret's wiped memory; ours goes now.
    call->value.reset(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    wipe_secret(secret);
    call->finished = std::move(done);
    connect(std::move(call), store_find_collection);
  }

  void remove(const SecretItem& item, std::function<void(std::optional<SecretError>)> done) override {
    auto call = start(item);
    call->finished = std::move(done);
    connect(std::move(call), remove_search);
  }

 private:
  static CallPtr start(const SecretItem& item) {
    auto call = std::make_unique<Call>();
    call->item = item;
    call->schema = schema_for(item);
    return call;
  }
};

}  // namespace

std::unique_ptr<SecretStore> make_platform_secret_store() {
  return std::make_unique<SecretServiceStore>();
}

}  // namespace fw
