#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>

#include "framework/linux/handover_socket.h"
#include "framework/linux/unix_address.h"

namespace fw::linux_impl {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` on `fd` until `deadline`; false on time-out.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  while (true) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int rc = ::poll(&p, 1, static_cast<int>(left));
    if (rc > 0) return true;
    if (rc < 0 && errno != EINTR) return false;
  }
}

// A connect to a listener with a full queue blocks; the send time-out
// bounds it.
void set_send_timeout(int fd, std::chrono::milliseconds timeout) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

HandoverSend send_handover(const std::string& path, std::span<const uint8_t> frame,
                           std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  auto address = unix_address(path);
  if (!address) return HandoverSend::NoListener;
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return HandoverSend::Failed;

  set_send_timeout(fd.get(), std::max(timeout, std::chrono::milliseconds(1)));  // 0 would mean "forever"
  int rc;
  do {
    rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address.value()), sizeof(sockaddr_un));
  } while (rc != 0 && errno == EINTR && Clock::now() < deadline);
  if (rc != 0) {
    // No socket file, or one that nobody listens on (a crashed instance, or
    // one that is still starting): the caller runs on its own.
    if (errno == ENOENT || errno == ECONNREFUSED || errno == ENOTSOCK) return HandoverSend::NoListener;
    return HandoverSend::Failed;
  }

  size_t sent = 0;
  while (sent < frame.size()) {
    if (!wait_for(fd.get(), POLLOUT, deadline)) return HandoverSend::Failed;
    const ssize_t n = ::send(fd.get(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      // The receiver stops reading a frame it refuses and answers at once;
      // its answer may already be waiting.
      break;
    }
  }

  while (wait_for(fd.get(), POLLIN, deadline)) {
    uint8_t ack = 0;
    const ssize_t n = ::recv(fd.get(), &ack, 1, MSG_DONTWAIT);
    if (n == 1) {
      switch (ack) {
        case kHandoverAck: return HandoverSend::Delivered;
        case kHandoverArgumentsDropped: return HandoverSend::ArgumentsDropped;
        case kHandoverLinkRefused: return HandoverSend::LinkRefused;
        case kHandoverMalformed: return HandoverSend::Malformed;
        case kHandoverLinkNotDelivered: return HandoverSend::LinkNotDelivered;
        default: return HandoverSend::Failed;
      }
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) return HandoverSend::Failed;
  }
  return HandoverSend::Failed;
}

}  // namespace fw::linux_impl
