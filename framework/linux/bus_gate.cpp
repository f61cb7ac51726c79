/*
 * Delays a D-Bus connection's incoming messages. close() installs a filter that blocks on shared
 * state until open() is called or the deadline passes. The destructor opens the gate before
 * removing the filter, so a message thread still waiting in the filter is released.
 */
#include "framework/linux/bus_gate.h"

namespace fw::linux {

std::unique_ptr<BusGate> BusGate::close(GDBusConnection* bus, std::chrono::milliseconds limit) {
  // The deadline is fixed once, at close time, on the steady clock, so changes to the wall clock
  // do not move it.
  auto state = std::make_shared<State>();
  state->until = std::chrono::steady_clock::now() + limit;
  return std::unique_ptr<BusGate>(new BusGate(G_DBUS_CONNECTION(g_object_ref(bus)), std::move(state)));
}

BusGate::BusGate(GDBusConnection* bus, std::shared_ptr<State> state) : bus_(bus), state_(std::move(state)) {
  // The filter can still be running after it is removed, so it keeps the
  // state alive itself.
  filter_ = g_dbus_connection_add_filter(bus_, &BusGate::filter, new std::shared_ptr<State>(state_),
                                         [](gpointer data) { delete static_cast<std::shared_ptr<State>*>(data); });
}

BusGate::~BusGate() {
  open();
  g_dbus_connection_remove_filter(bus_, filter_);
  g_object_unref(bus_);
}

void BusGate::open() {
  {
    std::lock_guard lock(state_->mutex);
    state_->open = true;
  }
  state_->opened.notify_all();
}

void BusGate::State::wait() {
  std::unique_lock lock(mutex);
  // On timeout, open is set to true, so every later message passes without waiting again.
  if (!opened.wait_until(lock, until, [this] { return open; })) open = true;
}

GDBusMessage* BusGate::filter(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer state) {
  // Outgoing messages are never held; every message is returned unchanged, so none is dropped.
  if (incoming) (*static_cast<std::shared_ptr<State>*>(state))->wait();
  return message;
}

}  // namespace fw::linux
