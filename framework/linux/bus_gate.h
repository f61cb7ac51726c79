#pragma once
// Holds a bus connection's incoming messages back, in the connection's own
// thread, until opened.
#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace fw::linux {

class BusGate {
 public:
  // Closed from now on; opens by itself after `limit`, so a caller that
  // waits on the bus from the main thread is only slowed down, never stuck.
  static std::unique_ptr<BusGate> close(GDBusConnection* bus, std::chrono::milliseconds limit);
  ~BusGate();  // opens
  BusGate(const BusGate&) = delete;
  BusGate& operator=(const BusGate&) = delete;

  void open();

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::chrono::steady_clock::time_point until;
    void wait();
  };
  BusGate(GDBusConnection* bus, std::shared_ptr<State> state);
  static GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer state);

  GDBusConnection* bus_;  // owned reference
  std::shared_ptr<State> state_;
  guint filter_ = 0;
};

}  // namespace fw::linux
