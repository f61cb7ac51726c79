#pragma once
// The local socket that carries hand-over frames from a second launch to the
// running instance. The receiver answers one byte once the hand-over has been
// handled, which is what lets the sender exit knowing its link arrived.
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <span>
#include <string>

#include <glib.h>

#include "framework/components/handover_message.h"
#include "framework/linux/unique_fd.h"
#include "framework/result.h"

namespace fw::linux_impl {

// Handled; a link among the arguments, if any, was taken.
inline constexpr uint8_t kHandoverAck = 1;
// Handled, but without the arguments, which were over the limit.
inline constexpr uint8_t kHandoverArgumentsDropped = 2;
// Handled, but the arguments held no link the instance takes.
inline constexpr uint8_t kHandoverLinkRefused = 3;
// A text that is not made of whole fields: nothing was acted on.
inline constexpr uint8_t kHandoverMalformed = 4;
// Handled, and the link taken, but no page can be shown to give it to.
inline constexpr uint8_t kHandoverLinkNotDelivered = 5;

// What the running instance made of a hand-over's arguments.
enum class HandoverOutcome {
  Handled,
  LinkRefused,
  LinkNotDelivered,
};

// Listens on a Unix stream socket and serves it from the default GLib main
// context, so hand-overs are taken only while the main loop runs; a sender
// that connects earlier waits in the listen queue.
class HandoverServer {
 public:
  using Handler = std::function<HandoverOutcome(handover::Message)>;

  // A peer that has not sent a whole frame by then is dropped, so a stuck
  // client never holds a connection (or the loop) for long.
  static constexpr std::chrono::milliseconds kDefaultReadTimeout{5000};
  // Connections served at once. A newcomer beyond that pushes out the oldest
  // one that has sent nothing yet: a real launch sends its frame as soon as
  // it is connected, so a crowd of silent peers cannot keep it waiting.
  static constexpr size_t kMaxConnections = 32;

  // Binds `path` (mode 0600). The caller removes a stale socket file first.
  static Result<std::unique_ptr<HandoverServer>> listen(
      const std::string& path, Handler handler,
      std::chrono::milliseconds read_timeout = kDefaultReadTimeout);

  // The listening socket of an earlier life of this process (see
  // restart_state.h), still bound to `path`; nothing when `fd` is not that.
  static std::unique_ptr<HandoverServer> adopt(int fd, const std::string& path, Handler handler,
                                               std::chrono::milliseconds read_timeout = kDefaultReadTimeout);
  int listening_fd() const { return fd_.get(); }

  class Key {  // only listen() and adopt() can make one
    friend class HandoverServer;
    explicit Key() = default;
  };
  HandoverServer(Key, std::string path, UniqueFd fd, Handler handler, std::chrono::milliseconds read_timeout);

  // Stops serving, closes open connections and removes the socket file.
  ~HandoverServer();
  HandoverServer(const HandoverServer&) = delete;
  HandoverServer& operator=(const HandoverServer&) = delete;

  struct Connection;

 private:
  static gboolean on_accept(gint fd, GIOCondition condition, gpointer self);
  static gboolean on_resume_accepting(gpointer self);
  static gboolean on_readable(gint fd, GIOCondition condition, gpointer connection);
  static gboolean on_deadline(gpointer connection);
  void accept_pending();
  void make_room();
  void pause_accepting();
  void drop(Connection* connection);
  void read_from(Connection* connection);

  std::string path_;
  UniqueFd fd_;
  Handler handler_;
  std::chrono::milliseconds read_timeout_;
  guint accept_watch_ = 0;
  guint resume_accepting_ = 0;
  std::list<std::unique_ptr<Connection>> connections_;
};

enum class HandoverSend {
  Delivered,         // the running instance handled it (or deliberately ignored it)
  ArgumentsDropped,  // handled without the arguments: the text was over the limit
  LinkRefused,       // handled, but the arguments held no link it takes
  LinkNotDelivered,  // handled, but its page is lost: the link reaches nobody
  Malformed,         // refused unread: the text was not made of whole fields
  NoListener,        // no socket, or nobody listening on it
  Failed,            // connected, but no answer within the time limit
};

// Sends one frame and waits for the acknowledgement.
HandoverSend send_handover(const std::string& path, std::span<const uint8_t> frame,
                           std::chrono::milliseconds timeout);

}  // namespace fw::linux_impl
