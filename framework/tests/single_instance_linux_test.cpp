#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "framework/components/handover_message.h"
#include "framework/linux/handover_socket.h"
#include "framework/linux/instance_lock.h"
#include "framework/linux/runtime_dir.h"
#include "framework/linux/unix_address.h"

namespace fw::linux_impl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "single-instance-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Runs `body` in a child process; its result is the exit status.
pid_t spawn(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

int wait_status(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int as_status(HandoverSend result) { return static_cast<int>(result); }

std::vector<uint8_t> handover_frame(const std::string& cwd, const std::vector<std::string>& args) {
  return handover::frame(handover::kCopyDataId, handover::encode_text(cwd, args));
}

TEST(InstanceRuntimeDir, AcceptsOnlyAPrivateDirectoryOfThisUser) {
  TempDir tmp;
  const auto make = [&](const char* name, const std::function<void(const fs::path&)>& prepare) {
    const fs::path p = tmp.path / name;
    prepare(p);
    return p.string();
  };
  struct Case {
    std::string path;
    bool accepted;
  };
  const std::vector<std::pair<const char*, Case>> cases = {
      {"missing: created", {make("new", [](const fs::path&) {}), true}},
      {"existing private", {make("private", [](const fs::path& p) { ::mkdir(p.c_str(), 0700); }), true}},
      {"readable by others", {make("open", [](const fs::path& p) {
         ::mkdir(p.c_str(), 0700);
         ::chmod(p.c_str(), 0755);
       }), false}},
      {"group-writable", {make("group", [](const fs::path& p) {
         ::mkdir(p.c_str(), 0700);
         ::chmod(p.c_str(), 0720);
       }), false}},
      {"a file", {make("file", [](const fs::path& p) { ::close(::open(p.c_str(), O_CREAT | O_WRONLY, 0600)); }), false}},
      {"a link to a private folder", {make("link", [&](const fs::path& p) {
         ::mkdir((tmp.path / "target").c_str(), 0700);
         ::symlink((tmp.path / "target").c_str(), p.c_str());
       }), false}},
  };
  for (const auto& [name, c] : cases) {
    EXPECT_EQ(ensure_private_dir(c.path).ok(), c.accepted) << name;
  }
  struct stat st {};
  ASSERT_EQ(::lstat((tmp.path / "new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(InstanceRuntimeDir, RefusesAFolderOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  TempDir tmp;
  const fs::path p = tmp.path / "theirs";
  ::mkdir(p.c_str(), 0700);
  ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(ensure_private_dir(p.string()).ok());
}

TEST(InstanceRuntimeDir, UsesXdgRuntimeDirWhenSet) {
  TempDir tmp;
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  ::setenv("XDG_RUNTIME_DIR", tmp.path.c_str(), 1);
  auto dir = user_runtime_dir();
  if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else ::unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(dir.ok());
  EXPECT_EQ(dir.value(), tmp.path.string());
}

// Child exit statuses for the lock tests.
constexpr int kGotLock = 0, kLockBusy = 1, kLockError = 2;

int try_lock_status(const std::string& path) {
  auto lock = InstanceLock::try_acquire(path);
  if (!lock) return kLockError;
  return lock.value() ? kGotLock : kLockBusy;
}

TEST(InstanceLock, ExclusiveBetweenProcessesUntilReleased) {
  TempDir tmp;
  const std::string path = (tmp.path / "app-sim").string();
  auto lock = InstanceLock::try_acquire(path);
  ASSERT_TRUE(lock.ok());
  ASSERT_TRUE(lock.value().has_value());

  EXPECT_EQ(wait_status(spawn([&] { return try_lock_status(path); })), kLockBusy);
  lock.value()->release();
  EXPECT_EQ(wait_status(spawn([&] { return try_lock_status(path); })), kGotLock);
  EXPECT_TRUE(fs::exists(path)) << "the lock file stays for the next launch";
}

TEST(InstanceLock, FreedWhenTheHolderDies) {
  TempDir tmp;
  const std::string path = (tmp.path / "app-sim").string();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = spawn([&] {
    auto lock = InstanceLock::try_acquire(path);
    const char ok = lock && lock.value() ? 'y' : 'n';
    (void)::write(ready[1], &ok, 1);
    ::pause();  // killed by the test
    return 0;
  });
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  EXPECT_EQ(try_lock_status(path), kLockBusy);

  ::kill(holder, SIGKILL);
  wait_status(holder);
  EXPECT_EQ(try_lock_status(path), kGotLock);
  ::close(ready[0]);
  ::close(ready[1]);
}

// A restart in place hands its lock descriptor on; the new life takes only a
// descriptor that still holds the lock on that very file.
TEST(InstanceLock, AdoptsOnlyADescriptorThatHoldsTheLockOnItsPath) {
  TempDir tmp;
  const std::string path = (tmp.path / "app-sim").string();
  const std::string other = (tmp.path / "other-sim").string();
  auto lock = InstanceLock::try_acquire(path);
  ASSERT_TRUE(lock.ok());
  ASSERT_TRUE(lock.value().has_value());
  const int held = lock.value()->fd();

  EXPECT_FALSE(InstanceLock::adopt(-1, path).has_value());
  EXPECT_FALSE(InstanceLock::adopt(::dup(held), other).has_value()) << "another file";
  // The same file opened anew: the lock belongs to another open file, so it is not this one's.
  EXPECT_FALSE(InstanceLock::adopt(::open(path.c_str(), O_RDWR | O_CLOEXEC), path).has_value());

  auto adopted = InstanceLock::adopt(::dup(held), path);
  ASSERT_TRUE(adopted.has_value());
  EXPECT_TRUE(adopted->held());
  EXPECT_EQ(::fcntl(adopted->fd(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << "not handed to helpers";
  lock.value()->release();
  EXPECT_EQ(wait_status(spawn([&] { return try_lock_status(path); })), kLockBusy) << "the adopted one holds it";
  adopted->release();
  EXPECT_EQ(wait_status(spawn([&] { return try_lock_status(path); })), kGotLock);
}

class HandoverSocket : public ::testing::Test {
 protected:
  void SetUp() override { path = (tmp.path / "app-siw").string(); }

  void listen(std::chrono::milliseconds read_timeout = HandoverServer::kDefaultReadTimeout,
              std::function<void()> while_handling = nullptr) {
    auto made = HandoverServer::listen(
        path,
        [this, while_handling](handover::Message m) {
          received.push_back(std::move(m));
          if (while_handling) while_handling();
          return outcome;
        },
        read_timeout);
    ASSERT_TRUE(made.ok()) << made.error();
    server = std::move(made.value());
  }

  // Serves on a real main loop until every child has ended; their exit
  // statuses by pid.
  std::map<pid_t, int> serve_until_done(const std::vector<pid_t>& children) {
    g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);
    struct Watch {
      GMainLoop* loop;
      std::map<pid_t, int>* statuses;
      size_t expected;
    };
    std::map<pid_t, int> statuses;
    Watch watch{loop, &statuses, children.size()};
    for (pid_t pid : children) {
      g_child_watch_add(
          pid,
          [](GPid pid, gint status, gpointer data) {
            auto* w = static_cast<Watch*>(data);
            (*w->statuses)[pid] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (w->statuses->size() == w->expected) g_main_loop_quit(w->loop);
          },
          &watch);
    }
    const guint guard = g_timeout_add(
        20000, [](gpointer l) { return g_main_loop_quit(static_cast<GMainLoop*>(l)), G_SOURCE_REMOVE; }, loop);
    g_main_loop_run(loop);
    if (statuses.size() == children.size()) g_source_remove(guard);
    return statuses;
  }

  TempDir tmp;
  std::string path;
  std::unique_ptr<HandoverServer> server;
  std::vector<handover::Message> received;
  // What the handler makes of every hand-over.
  HandoverOutcome outcome = HandoverOutcome::Handled;
};

TEST_F(HandoverSocket, DeliversAndAnswersOnlyAfterHandling) {
  // The handler marks a pipe after a pause; the sender looks at the pipe as
  // soon as it holds the answer, so an early answer finds it empty.
  int handled[2];
  ASSERT_EQ(::pipe(handled), 0);
  listen(HandoverServer::kDefaultReadTimeout, [&] {
    std::this_thread::sleep_for(200ms);
    (void)::write(handled[1], "h", 1);
  });
  const std::vector<std::string> args = {"/opt/app/bin/app", "orvantancepellit://join/abc"};
  // The child connects before the loop runs: it must wait, not fail.
  const pid_t sender = spawn([&] {
    const auto result = send_handover(path, handover_frame("/home/me", args), 10s);
    ::fcntl(handled[0], F_SETFL, O_NONBLOCK);
    char mark = 0;
    const bool marked = ::read(handled[0], &mark, 1) == 1;
    return as_status(result) + (marked ? 0 : 10);
  });
  std::this_thread::sleep_for(100ms);
  const auto statuses = serve_until_done({sender});
  EXPECT_EQ(statuses.at(sender), as_status(HandoverSend::Delivered));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].cwd, "/home/me");
  EXPECT_EQ(received[0].args, args);
  ::close(handled[0]);
  ::close(handled[1]);
}

TEST_F(HandoverSocket, SocketFileIsPrivateAndGoneAfterShutdown) {
  listen();
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  server.reset();
  EXPECT_FALSE(fs::exists(path));
}

TEST(HandoverSender, NoListenerWhenNobodyServes) {
  TempDir tmp;
  const std::string missing = (tmp.path / "missing-siw").string();
  // A socket file left behind by an instance that crashed.
  const std::string stale = (tmp.path / "stale-siw").string();
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = unix_address(stale).value();
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  const auto frame = handover_frame("/", {"/app"});
  for (const auto& p : {missing, stale}) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(send_handover(p, frame, 10s), HandoverSend::NoListener) << p;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << p;
  }
}

TEST(HandoverSender, GivesUpWhenTheListenerNeverAnswers) {
  TempDir tmp;
  const std::string path = (tmp.path / "busy-siw").string();
  // Listening, but its loop never runs: the connection waits in the queue.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un address = unix_address(path).value();
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(send_handover(path, handover_frame("/", {"/app"}), 300ms), HandoverSend::Failed);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  ::close(fd);
}

// Raw frames for the refusal cases: header (and maybe body) as given, then
// wait for the answer or the end of the connection.
int send_raw(const std::string& path, uint32_t id, uint32_t count, const std::string& body) {
  std::vector<uint8_t> bytes = handover::frame(id, body);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(count >> (8 * i));
  return as_status(send_handover(path, bytes, 10s));
}

TEST_F(HandoverSocket, RefusedFramesAreAnsweredButNotHandled) {
  listen();
  const std::string text = handover::encode_text("/w", {"/app"});
  const pid_t other_id = spawn([&] { return send_raw(path, 7, text.size(), text); });
  const auto statuses = serve_until_done({other_id});
  EXPECT_EQ(statuses.at(other_id), as_status(HandoverSend::Delivered));
  EXPECT_TRUE(received.empty());

  // A text that is not whole fields (the old bar-separated form, one cut short): answered as
  // unreadable, and nothing of it acted on.
  const std::string old_form = std::string("/w|/app|orvantancepellit://join/abc") + '\0';
  const std::string cut = text.substr(0, text.size() - 1);
  const std::vector<pid_t> malformed = {
      spawn([&] { return send_raw(path, handover::kCopyDataId, old_form.size(), old_form); }),
      spawn([&] { return send_raw(path, handover::kCopyDataId, cut.size(), cut); }),
  };
  const auto answers = serve_until_done(malformed);
  for (pid_t pid : malformed) EXPECT_EQ(answers.at(pid), as_status(HandoverSend::Malformed));
  EXPECT_TRUE(received.empty());

  // Still serving afterwards, and an empty text is a hand-over with no arguments.
  const pid_t empty = spawn([&] { return send_raw(path, handover::kCopyDataId, 0, ""); });
  EXPECT_EQ(serve_until_done({empty}).at(empty), as_status(HandoverSend::Delivered));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].cwd, "");
  EXPECT_TRUE(received[0].args.empty());
}

// The sender learns when the running instance handled its launch without taking a link from it.
TEST_F(HandoverSocket, AnswersWhetherTheLinkWasTaken) {
  listen();
  outcome = HandoverOutcome::LinkRefused;
  const pid_t refused = spawn([&] { return as_status(send_handover(path, handover_frame("/w|x", {"/app", "/a/file"}), 10s)); });
  EXPECT_EQ(serve_until_done({refused}).at(refused), as_status(HandoverSend::LinkRefused));
  outcome = HandoverOutcome::LinkNotDelivered;
  const pid_t lost = spawn([&] { return as_status(send_handover(path, handover_frame("/w", {"/app", "a://x"}), 10s)); });
  EXPECT_EQ(serve_until_done({lost}).at(lost), as_status(HandoverSend::LinkNotDelivered));
  outcome = HandoverOutcome::Handled;
  const pid_t taken = spawn([&] { return as_status(send_handover(path, handover_frame("/w|x", {"/app", "a://x|y"}), 10s)); });
  EXPECT_EQ(serve_until_done({taken}).at(taken), as_status(HandoverSend::Delivered));
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[2].cwd, "/w|x");
  EXPECT_EQ(received[2].args, (std::vector<std::string>{"/app", "a://x|y"}));
}

// A restart in place hands its listening socket on; the new life serves on it
// only when it is still listening at this path.
TEST_F(HandoverSocket, AdoptsOnlyASocketListeningAtItsPath) {
  const auto make_socket = [](const std::string& at, bool listening) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto address = unix_address(at);
    EXPECT_TRUE(address.ok());
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address.value()), sizeof(sockaddr_un)), 0);
    if (listening) {
      EXPECT_EQ(::listen(fd, 8), 0);
    }
    return fd;
  };
  const auto handler = [this](handover::Message m) {
    received.push_back(std::move(m));
    return HandoverOutcome::Handled;
  };
  const std::string elsewhere = (tmp.path / "elsewhere-siw").string();
  EXPECT_EQ(HandoverServer::adopt(-1, path, handler), nullptr);
  EXPECT_EQ(HandoverServer::adopt(make_socket(elsewhere, true), path, handler), nullptr) << "another path";
  EXPECT_EQ(HandoverServer::adopt(make_socket(path, false), path, handler), nullptr) << "not listening";
  ::unlink(path.c_str());
  EXPECT_EQ(HandoverServer::adopt(::open(tmp.path.c_str(), O_RDONLY | O_CLOEXEC), path, handler), nullptr)
      << "not a socket";

  server = HandoverServer::adopt(make_socket(path, true), path, handler);
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(::fcntl(server->listening_fd(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << "not handed to helpers";
  const std::vector<std::string> args = {"/app", "orvantancepellit://join/abc"};
  const pid_t sender = spawn([&] { return as_status(send_handover(path, handover_frame("/w", args), 10s)); });
  EXPECT_EQ(serve_until_done({sender}).at(sender), as_status(HandoverSend::Delivered));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].args, args);
  server.reset();
  EXPECT_FALSE(fs::exists(path)) << "gone after shutdown, as a socket of its own";
}

// Another launch all the same: handled as one without arguments (the window
// comes forward), and the sender learns that its arguments were dropped.
TEST_F(HandoverSocket, TextsOverTheLimitAreHandledWithoutTheirArguments) {
  listen();
  const std::string over(handover::kMaxMessageBytes + 1, 'x');
  const std::vector<pid_t> children = {
      spawn([&] { return as_status(send_handover(path, handover::frame(handover::kCopyDataId, over), 10s)); }),
      spawn([&] { return send_raw(path, handover::kCopyDataId, 0xFFFFFFFF, std::string(64 * 1024, 'x')); }),
  };
  const auto statuses = serve_until_done(children);
  for (pid_t pid : children) EXPECT_EQ(statuses.at(pid), as_status(HandoverSend::ArgumentsDropped));
  ASSERT_EQ(received.size(), 2u);
  for (const auto& m : received) {
    EXPECT_TRUE(m.arguments_dropped);
    EXPECT_TRUE(m.args.empty());
    EXPECT_EQ(m.cwd, "");
  }

  // A text at the limit is still read whole.
  received.clear();
  // Three fields of four count bytes each, and "/w" and "/app".
  const size_t longest = handover::kMaxMessageBytes - 18;
  const std::string at_limit = handover::encode_text("/w", {"/app", std::string(longest, 'y')});
  ASSERT_EQ(at_limit.size(), handover::kMaxMessageBytes);
  const pid_t whole = spawn([&] { return as_status(send_handover(path, handover::frame(handover::kCopyDataId, at_limit), 10s)); });
  EXPECT_EQ(serve_until_done({whole}).at(whole), as_status(HandoverSend::Delivered));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_FALSE(received[0].arguments_dropped);
  ASSERT_EQ(received[0].args.size(), 2u);
  EXPECT_EQ(received[0].args[1].size(), longest);
}

TEST_F(HandoverSocket, SilentOrTruncatedPeersAreDroppedWithoutBlockingOthers) {
  listen(300ms);
  const std::string text = handover::encode_text("/w", {"/app"});
  // Connects and sends nothing; reports whether the server hung up on it.
  const pid_t silent = spawn([&] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = unix_address(path).value();
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 2;
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char c;
    return ::recv(fd, &c, 1, 0) == 0 ? 0 : 1;
  });
  // Promises more than it sends, then waits for an answer that never comes.
  const pid_t truncated = spawn([&] {
    return send_raw(path, handover::kCopyDataId, 100, text);
  });
  const pid_t good = spawn([&] {
    std::this_thread::sleep_for(50ms);
    return as_status(send_handover(path, handover_frame("/w", {"/app"}), 10s));
  });
  const auto statuses = serve_until_done({silent, truncated, good});
  EXPECT_EQ(statuses.at(silent), 0);
  EXPECT_EQ(statuses.at(truncated), as_status(HandoverSend::Failed));
  EXPECT_EQ(statuses.at(good), as_status(HandoverSend::Delivered));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].args, std::vector<std::string>{"/app"});
}

// Lowers the soft limit on open descriptors for the life of the object.
struct FewDescriptors {
  rlimit saved{};
  explicit FewDescriptors(rlim_t limit) {
    ::getrlimit(RLIMIT_NOFILE, &saved);
    rlimit low = saved;
    low.rlim_cur = limit;
    ::setrlimit(RLIMIT_NOFILE, &low);
  }
  ~FewDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved); }
};

// Many peers that connect and say nothing, with descriptors scarce: the
// server keeps only a few of them, the newest, and a real launch behind the
// crowd is still handled.
TEST_F(HandoverSocket, SilentPeersAreCappedAndDoNotHoldUpARealLaunch) {
  constexpr int kSilent = 300;
  FewDescriptors few(128);
  listen(60s);  // no silent peer would time out during the test
  int ready[2], done[2], report[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  ASSERT_EQ(::pipe(report), 0);
  const pid_t silent = spawn([&] {
    ::setrlimit(RLIMIT_NOFILE, &few.saved);
    std::vector<int> fds;
    const sockaddr_un address = unix_address(path).value();
    for (int i = 0; i < kSilent; ++i) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 2;
      fds.push_back(fd);
    }
    (void)::write(ready[1], "r", 1);
    char c;
    (void)::read(done[0], &c, 1);
    // Which of them did the server hang up on? (Ask each for a moment.)
    uint8_t closed[kSilent];
    for (int i = 0; i < kSilent; ++i) {
      pollfd p{fds[i], POLLIN, 0};
      closed[i] = ::poll(&p, 1, i == 0 ? 2000 : 0) == 1 && ::recv(fds[i], &c, 1, MSG_DONTWAIT) == 0;
    }
    (void)::write(report[1], closed, sizeof closed);
    return 0;
  });
  const pid_t real = spawn([&] {
    char c;
    (void)::read(ready[0], &c, 1);
    const auto result = send_handover(path, handover_frame("/w", {"/app", "orvantancepellit://join/real"}), 10s);
    (void)::write(done[1], "d", 1);
    return as_status(result);
  });
  const auto statuses = serve_until_done({silent, real});
  EXPECT_EQ(statuses.at(real), as_status(HandoverSend::Delivered));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].args.back(), "orvantancepellit://join/real");

  ASSERT_EQ(statuses.at(silent), 0);
  uint8_t closed[kSilent];
  ASSERT_EQ(::read(report[0], closed, sizeof closed), static_cast<ssize_t>(sizeof closed));
  int open = 0;
  for (uint8_t c : closed) open += c ? 0 : 1;
  EXPECT_LE(open, static_cast<int>(HandoverServer::kMaxConnections));
  EXPECT_TRUE(closed[0]) << "the oldest silent peer goes first";
  EXPECT_FALSE(closed[kSilent - 1]) << "the newest silent peer is still served";
  for (int fd : {ready[0], ready[1], done[0], done[1], report[0], report[1]}) ::close(fd);
}

TEST_F(HandoverSocket, AnotherUsersPeerIsIgnored) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  listen();
  // Open the way so that only the peer check stands between them.
  ::chmod(tmp.path.c_str(), 0755);
  ::chmod(path.c_str(), 0666);
  const pid_t stranger = spawn([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 99;
    return as_status(send_handover(path, handover_frame("/", {"/app", "orvantancepellit://join/abc"}), 10s));
  });
  const auto statuses = serve_until_done({stranger});
  EXPECT_EQ(statuses.at(stranger), as_status(HandoverSend::Failed));
  EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace fw::linux_impl
