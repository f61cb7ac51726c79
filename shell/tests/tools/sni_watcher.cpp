// A minimal StatusNotifierWatcher for the integration tests: it owns the
// watcher's name on the session bus, accepts item and host registrations the
// way a desktop's tray host would, and prints one line per event on stdout:
//   ready
//   item <sender> <service-or-path>
#include <cstdio>
#include <string>
#include <vector>

#include <gio/gio.h>

namespace {

// Introspection data for the single interface; on_bus exports interfaces[0], which is this one.
constexpr const char* kIntrospection = R"XML(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)XML";

// Registered items as announced to hosts: the sender's unique name, followed by the object path
// when one was given.
std::vector<std::string> items;

void on_call(GDBusConnection* bus, const char* sender, const char* path, const char* iface, const char* method,
             GVariant* params, GDBusMethodInvocation* invocation, gpointer) {
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const char* service = nullptr;
    // "&s" borrows the string from `params`, so nothing is freed here.
    g_variant_get(params, "(&s)", &service);
    // A service starting with '/' is an object path and is appended to the sender; a bus name adds
    // nothing, so the entry is the sender alone, while the printed line keeps the service as sent.
    std::string entry = std::string(sender) + (service[0] == '/' ? service : "");
    items.push_back(entry);
    std::printf("item %s %s\n", sender, service);
    std::fflush(stdout);
    // A null destination broadcasts the signal.
    g_dbus_connection_emit_signal(bus, nullptr, path, iface, "StatusNotifierItemRegistered",
                                  g_variant_new("(s)", entry.c_str()), nullptr);
  }
  // Every method, including host registration, which is not recorded, gets an empty reply.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_get(GDBusConnection*, const char*, const char*, const char*, const char* property, GError**,
                 gpointer) {
  // A host is always reported as registered, and any other property, the item list being the only
  // one left, answers with `items`.
  if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
  for (const auto& item : items) g_variant_builder_add(&list, "s", item.c_str());
  return g_variant_builder_end(&list);
}

// There is no set-property handler, matching the read-only properties.
const GDBusInterfaceVTable kVTable = {&on_call, &on_get, nullptr, {}};

// GIO calls this on bus acquisition, before the name is acquired, so the object is exported before
// "ready" is printed.
void on_bus(GDBusConnection* bus, const char*, gpointer data) {
  auto* info = static_cast<GDBusNodeInfo*>(data);
  GError* err = nullptr;
  if (!g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0], &kVTable, nullptr,
                                         nullptr, &err)) {
    std::fprintf(stderr, "cannot export the watcher: %s\n", err->message);
    std::exit(1);
  }
}

void on_name(GDBusConnection*, const char*, gpointer) {
  std::printf("ready\n");
  std::fflush(stdout);
}

// A failure to own the name ends the watcher with status 1.
void on_lost(GDBusConnection*, const char* name, gpointer) {
  std::fprintf(stderr, "cannot own %s\n", name);
  std::exit(1);
}

}  // namespace

int main() {
  // `info` is passed as the user data to the bus callbacks; the main loop then runs until the
  // process is killed.
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, &on_bus,
                 &on_name, &on_lost, info, nullptr);
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
