#include <fcntl.h>
#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "framework/linux/handover_socket.h"
#include "framework/linux/unix_address.h"

namespace fw::linux_impl {
namespace {

constexpr size_t kHeaderBytes = 8;

uint32_t u32_le(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool peer_is_this_user(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

void remove_source(guint& id) {
  if (id != 0) g_source_remove(id);
  id = 0;
}

}  // namespace

struct HandoverServer::Connection {
  HandoverServer* server = nullptr;
  UniqueFd fd;
  guint read_watch = 0;
  guint deadline = 0;
  std::vector<uint8_t> bytes;

  ~Connection() {
    remove_source(read_watch);
    remove_source(deadline);
  }
};

Result<std::unique_ptr<HandoverServer>> HandoverServer::listen(const std::string& path, Handler handler,
                                                               std::chrono::milliseconds read_timeout) {
  auto address = unix_address(path);
  if (!address) return Error{address.error()};
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return error(std::string("cannot create a socket: ") + std::strerror(errno));
  // fchmod on a socket does not reach the file that bind creates; a narrow
  // umask does, with no window in which others could connect.
  const mode_t old_mask = ::umask(0177);
  const int bound = ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address.value()), sizeof(sockaddr_un));
  const int bind_errno = errno;
  ::umask(old_mask);
  if (bound != 0) return error("cannot bind " + path + ": " + std::strerror(bind_errno));
  if (::listen(fd.get(), SOMAXCONN) != 0) {
    const int listen_errno = errno;
    ::unlink(path.c_str());
    return error("cannot listen on " + path + ": " + std::strerror(listen_errno));
  }
  return std::make_unique<HandoverServer>(Key{}, path, std::move(fd), std::move(handler), read_timeout);
}

std::unique_ptr<HandoverServer> HandoverServer::adopt(int fd, const std::string& path, Handler handler,
                                                      std::chrono::milliseconds read_timeout) {
  UniqueFd held(fd);
  int listening = 0;
  socklen_t size = sizeof listening;
  sockaddr_un bound{};
  socklen_t bound_size = sizeof bound;
  auto wanted = unix_address(path);
  if (!wanted || ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &bound_size) != 0 || bound.sun_family != AF_UNIX ||
      std::strncmp(bound.sun_path, wanted.value().sun_path, sizeof bound.sun_path) != 0)
    return nullptr;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return std::make_unique<HandoverServer>(Key{}, path, std::move(held), std::move(handler), read_timeout);
}

HandoverServer::HandoverServer(Key, std::string path, UniqueFd fd, Handler handler, std::chrono::milliseconds read_timeout)
    : path_(std::move(path)), fd_(std::move(fd)), handler_(std::move(handler)), read_timeout_(read_timeout) {
  accept_watch_ = g_unix_fd_add(fd_.get(), G_IO_IN, &HandoverServer::on_accept, this);
}

HandoverServer::~HandoverServer() {
  remove_source(accept_watch_);
  remove_source(resume_accepting_);
  connections_.clear();
  fd_.reset();
  ::unlink(path_.c_str());
}

gboolean HandoverServer::on_accept(gint, GIOCondition, gpointer self) {
  static_cast<HandoverServer*>(self)->accept_pending();
  return G_SOURCE_CONTINUE;
}

void HandoverServer::accept_pending() {
  // A bounded batch per wake-up, so a flood of connections leaves the loop
  // free for everything else between batches.
  for (size_t accepted = 0; accepted < 2 * kMaxConnections; ++accepted) {
    UniqueFd peer(::accept4(fd_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!peer.valid()) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Out of descriptors: the listening socket stays readable, so waiting
      // for it would only spin. Look again a little later.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) pause_accepting();
      return;  // EAGAIN: queue drained
    }
    // Another user's process must not steer this instance.
    if (!peer_is_this_user(peer.get())) continue;
    make_room();
    auto connection = std::make_unique<Connection>();
    connection->server = this;
    connection->fd = std::move(peer);
    Connection* raw = connection.get();
    raw->read_watch = g_unix_fd_add(raw->fd.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                    &HandoverServer::on_readable, raw);
    raw->deadline = g_timeout_add(static_cast<guint>(read_timeout_.count()), &HandoverServer::on_deadline, raw);
    connections_.push_back(std::move(connection));
    // A sender writes its frame right after connecting: it is usually here.
    read_from(raw);
  }
}

void HandoverServer::make_room() {
  if (connections_.size() < kMaxConnections) return;
  auto silent = std::find_if(connections_.begin(), connections_.end(), [](const auto& c) { return c->bytes.empty(); });
  connections_.erase(silent != connections_.end() ? silent : connections_.begin());
}

void HandoverServer::pause_accepting() {
  remove_source(accept_watch_);
  resume_accepting_ = g_timeout_add(100, &HandoverServer::on_resume_accepting, this);
}

gboolean HandoverServer::on_resume_accepting(gpointer data) {
  auto* self = static_cast<HandoverServer*>(data);
  self->resume_accepting_ = 0;  // this source ends by returning REMOVE
  self->accept_watch_ = g_unix_fd_add(self->fd_.get(), G_IO_IN, &HandoverServer::on_accept, self);
  return G_SOURCE_REMOVE;
}

void HandoverServer::drop(Connection* connection) {
  connections_.remove_if([connection](const auto& c) { return c.get() == connection; });
}

gboolean HandoverServer::on_deadline(gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  connection->deadline = 0;  // this source ends by returning REMOVE
  connection->server->drop(connection);
  return G_SOURCE_REMOVE;
}

gboolean HandoverServer::on_readable(gint, GIOCondition, gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  connection->server->read_from(connection);
  return G_SOURCE_CONTINUE;  // a dropped connection has already removed this source
}

void HandoverServer::read_from(Connection* connection) {
  auto& bytes = connection->bytes;
  while (true) {
    size_t wanted = kHeaderBytes;
    bool not_a_handover = false;
    bool too_long = false;
    if (bytes.size() >= kHeaderBytes) {
      const uint32_t id = u32_le(bytes.data());
      const uint32_t count = u32_le(bytes.data() + 4);
      // Not a hand-over: answer anyway so that the sender does not wait for
      // its time limit, but act on nothing.
      not_a_handover = id != handover::kCopyDataId;
      // A launch all the same: handled without reading its text.
      too_long = !not_a_handover && count > handover::kMaxMessageBytes;
      wanted = kHeaderBytes + (not_a_handover || too_long ? 0 : count);
    }
    if (not_a_handover || too_long || (bytes.size() >= kHeaderBytes && bytes.size() == wanted)) {
      // Take the connection out first: the handler may run a nested loop,
      // and this source must not fire again for the same frame.
      remove_source(connection->read_watch);
      remove_source(connection->deadline);
      uint8_t ack = kHandoverAck;
      if (too_long) {
        handover::Message dropped;
        dropped.arguments_dropped = true;
        handler_(std::move(dropped));
        ack = kHandoverArgumentsDropped;
      } else if (!not_a_handover) {
        auto message = handover::decode_text(std::span<const uint8_t>(bytes).subspan(kHeaderBytes));
        if (!message) ack = kHandoverMalformed;
        else {
          switch (handler_(std::move(*message))) {
            case HandoverOutcome::Handled: break;
            case HandoverOutcome::LinkRefused: ack = kHandoverLinkRefused; break;
            case HandoverOutcome::LinkNotDelivered: ack = kHandoverLinkNotDelivered; break;
          }
        }
      }
      (void)::send(connection->fd.get(), &ack, 1, MSG_NOSIGNAL);
      drop(connection);
      return;
    }
    const size_t before = bytes.size();
    bytes.resize(wanted);
    const ssize_t n = ::recv(connection->fd.get(), bytes.data() + before, wanted - before, 0);
    if (n > 0) {
      bytes.resize(before + static_cast<size_t>(n));
      continue;
    }
    bytes.resize(before);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    drop(connection);  // closed before a whole frame, or a socket error
    return;
  }
}

}  // namespace fw::linux_impl
