#include "framework/linux/bus_gate.h"

#include <gtest/gtest.h>

#include <chrono>

namespace fw::linux {
namespace {

using namespace std::chrono_literals;

// A private bus and a connection to it; answers to that connection's calls
// arrive only while its gate lets them through.
class BusGateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    connection_ = g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(bus_),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(connection_, nullptr);
  }
  void TearDown() override {
    if (connection_) g_object_unref(connection_);
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }

  // Asks the bus for its id; the flag turns true once the answer has arrived.
  void ask(bool* answered) {
    g_dbus_connection_call(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           [](GObject*, GAsyncResult*, gpointer flag) { *static_cast<bool*>(flag) = true; },
                           answered);
  }

  // Runs the loop for this long, or until the flag turns true.
  static void run_for(std::chrono::milliseconds span, const bool* answered) {
    auto until = std::chrono::steady_clock::now() + span;
    while (!*answered && std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, FALSE);
  }

  GTestDBus* bus_ = nullptr;
  GDBusConnection* connection_ = nullptr;
};

TEST_F(BusGateTest, HoldsAnswersUntilOpened) {
  auto gate = BusGate::close(connection_, 10s);
  bool answered = false;
  ask(&answered);
  run_for(300ms, &answered);
  EXPECT_FALSE(answered);
  gate->open();
  run_for(5s, &answered);
  EXPECT_TRUE(answered);
}

TEST_F(BusGateTest, OpensByItselfAfterItsLimit) {
  auto gate = BusGate::close(connection_, 200ms);
  bool answered = false;
  ask(&answered);
  run_for(5s, &answered);
  EXPECT_TRUE(answered);
}

TEST_F(BusGateTest, LetsEverythingThroughOnceGone) {
  BusGate::close(connection_, 10s).reset();
  bool answered = false;
  ask(&answered);
  run_for(5s, &answered);
  EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace fw::linux
