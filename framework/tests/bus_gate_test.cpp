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

  // Asks the bus for its id; answered_ turns true once the answer has arrived.
  void ask() {
    g_dbus_connection_call(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           [](GObject*, GAsyncResult*, gpointer flag) { *static_cast<bool*>(flag) = true; },
                           &answered_);
  }

  // Runs the loop for this long, or until the answer has arrived; whether it has.
  bool answered_within(std::chrono::milliseconds span) {
    auto until = std::chrono::steady_clock::now() + span;
    while (!answered_ && std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, FALSE);
    return answered_;
  }

  GTestDBus* bus_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  bool answered_ = false;
};

TEST_F(BusGateTest, HoldsAnswersUntilOpened) {
  auto gate = BusGate::close(connection_, 10s);
  ask();
  EXPECT_FALSE(answered_within(300ms));
  gate->open();
  EXPECT_TRUE(answered_within(5s));
}

TEST_F(BusGateTest, OpensByItselfAfterItsLimit) {
  auto gate = BusGate::close(connection_, 200ms);
  ask();
  EXPECT_TRUE(answered_within(5s));
}

TEST_F(BusGateTest, LetsEverythingThroughOnceGone) {
  BusGate::close(connection_, 10s).reset();
  ask();
  EXPECT_TRUE(answered_within(5s));
}

}  // namespace
}  // namespace fw::linux
