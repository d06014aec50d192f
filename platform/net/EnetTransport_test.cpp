// The client over UDP against the real quillbox-relay program, on loopback only.
#include "platform/net/EnetTransport.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/net/RelayClient.h"
#include "relay/protocol/Limits.h"

namespace qb::platform {
namespace {

namespace ev = client_event;

// Steady clock, so a change of the system time cannot stretch or cut a deadline. The clients are
// polled with the same clock.
double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The relay binary on 127.0.0.1 with a free port it picks itself (--port 0) and reports on stdout.
class RelayProcess {
 public:
  // Forks and runs the relay, then waits for the line that names its port. On failure port_ stays
  // 0, which the fixture's SetUp turns into a test failure.
  explicit RelayProcess(std::vector<std::string> extra = {}) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Standard output now has its own copy of the write end, so both original descriptors can be
      // closed.
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      std::vector<std::string> args = {QB_RELAY_BINARY, "--bind", "127.0.0.1", "--port", "0", "--log-level", "warn"};
      // The one-second default is added only when the caller passes no timeout, so the flag is not
      // given twice.
      if (std::find(extra.begin(), extra.end(), "--peer-timeout-ms") == extra.end()) {
        args.insert(args.end(), {"--peer-timeout-ms", "1000"});
      }
      args.insert(args.end(), extra.begin(), extra.end());
      // These pointers refer into the strings of `args`, which must not change from here on. execv
      // needs the null pointer at the end.
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only if execv failed. _exit leaves without running the exit handlers or flushing
      // the buffers that fork copied from the test program.
      _exit(127);
    }
    // While the parent kept this end open, read() would never report end of file if the relay died
    // early.
    close(out[1]);
    // "listening 127.0.0.1:PORT\n", within a few seconds.
    std::string line;
    pollfd fd{out[0], POLLIN, 0};
    const double deadline = seconds_now() + 5.0;
    // A read may bring only part of the line, so the pieces are joined until the newline. Waiting
    // at most 100 ms at a time keeps the deadline in force when nothing arrives.
    while (line.find('\n') == std::string::npos && seconds_now() < deadline) {
      if (::poll(&fd, 1, 100) <= 0) continue;
      char buffer[128];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    const auto colon = line.rfind(':');
    // rfind with position 0 is a test for the prefix. The number after the last colon is the port;
    // stoi stops at the newline.
    if (line.rfind("listening ", 0) == 0 && colon != std::string::npos) {
      port_ = static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)));
    }
  }

  ~RelayProcess() {
    // A pid of -1 must not reach kill(), where it means every process that may be signalled.
    // exited_ guards against signalling a pid that was already collected and may belong to another
    // process. The wait keeps a killed relay from staying behind as a zombie.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  std::uint16_t port() const { return port_; }

  // Sends the signal without collecting the process, so terminate() can still fetch the exit
  // status afterwards.
  void signal_stop() { kill(pid_, SIGTERM); }

  void kill_now() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    exited_ = true;
  }

  // SIGTERM, then the exit status (-1 when it had to be killed).
  int terminate(double timeout = 3.0) {
    kill(pid_, SIGTERM);
    const double deadline = seconds_now() + timeout;
    int status = 0;
    while (seconds_now() < deadline) {
      // WNOHANG returns at once while the relay is still running, so the loop can watch its
      // deadline.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // exited_ stays false here, which leaves the killing and collecting to the destructor.
    return -1;
  }

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  bool exited_ = false;
};

// One client on its own transport, with each event it has reported. The list is not cleared
// between steps, so all() and saw() look at the whole history, and waiting for a kind of event
// that came earlier succeeds at once.
struct Device {
  explicit Device(RelayClientOptions options = {}) : client(transport, options) {}

  template <class T>
  std::vector<T> all() const {
    std::vector<T> out;
    for (const ClientEvent& e : events) {
      if (const T* t = std::get_if<T>(&e)) out.push_back(*t);
    }
    return out;
  }
  template <class T>
  bool saw() const {
    return !all<T>().empty();
  }

  // Must be declared before `client`, which is constructed with it; destruction then runs the
  // other way round, client first.
  EnetTransport transport;
  RelayClient client;
  std::vector<ClientEvent> events;
  bool polled = true;  // false: the device has "crashed" and is no longer serviced
};

class EnetRelayTest : public ::testing::Test {
 protected:
  EnetRelayTest() = default;
  explicit EnetRelayTest(std::vector<std::string> flags) : relay(std::move(flags)) {}
  void SetUp() override { ASSERT_NE(relay.port(), 0) << "the relay did not start"; }

  Device& add_device(RelayClientOptions options = {}) {
    // Held by pointer so that the returned reference stays good when a later device makes the
    // vector grow.
    devices.push_back(std::make_unique<Device>(options));
    return *devices.back();
  }

  // Polls every live device about once a millisecond until `done` or the timeout (seconds).
  bool pump_until(const std::function<bool()>& done, double timeout) {
    const double deadline = seconds_now() + timeout;
    // Polls first, then asks `done`, then checks the time, so the condition is tried at least
    // once. Some callers also send from inside `done`, once per pass.
    while (true) {
      for (auto& d : devices) {
        if (d->polled) d->client.poll(seconds_now(), d->events);
      }
      if (done()) return true;
      if (seconds_now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  template <class T>
  bool wait_for(Device& d, double timeout = 3.0) {
    return pump_until([&] { return d.saw<T>(); }, timeout);
  }

  // Returns void because the ASSERT macros can only be used in functions that do.
  void connect(Device& d, const std::string& nickname) {
    ASSERT_TRUE(d.client.connect("127.0.0.1", relay.port(), "quillbox", relay::kProtocolVersion, nickname));
    ASSERT_TRUE(wait_for<ev::ConnectedToMaster>(d)) << "no handshake with the relay";
  }

  void party(Device& a, Device& b) {
    connect(a, "Ann");
    connect(b, "Bo");
    ASSERT_TRUE(a.client.create_room("AB12CD"));
    ASSERT_TRUE(wait_for<ev::JoinedRoom>(a));
    ASSERT_TRUE(b.client.join_room("AB12CD"));
    ASSERT_TRUE(wait_for<ev::JoinedRoom>(b));
    // Waiting for A's notice as well means both sides know of each other before the test goes on.
    ASSERT_TRUE(wait_for<ev::MemberEntered>(a));
  }

  RelayProcess relay;
  std::vector<std::unique_ptr<Device>> devices;
};

TEST_F(EnetRelayTest, PartyOverUdp) {
  Device& a = add_device();
  Device& b = add_device();
  connect(a, "Ann");
  connect(b, "Bo");
  ASSERT_TRUE(a.client.create_room("AB12CD"));
  ASSERT_TRUE(wait_for<ev::JoinedRoom>(a));

  // A failed join must leave the client connected, since the same client joins the right room
  // next.
  ASSERT_TRUE(b.client.join_room("ZZ99ZZ"));
  ASSERT_TRUE(wait_for<ev::JoinRoomFailed>(b));
  EXPECT_EQ(b.all<ev::JoinRoomFailed>()[0].code, relay::Code::RoomNotFound);
  ASSERT_TRUE(b.client.join_room("AB12CD"));
  ASSERT_TRUE(wait_for<ev::JoinedRoom>(b));
  ASSERT_TRUE(wait_for<ev::MemberEntered>(a));
  EXPECT_EQ(a.all<ev::MemberEntered>()[0].nickname, "Bo");
  EXPECT_EQ(b.client.local_actor(), 2);
  EXPECT_EQ(b.client.master_actor(), 1);

  Device& c = add_device();
  connect(c, "Cy");
  ASSERT_TRUE(c.client.join_room("AB12CD"));
  ASSERT_TRUE(wait_for<ev::JoinRoomFailed>(c));
  EXPECT_EQ(c.all<ev::JoinRoomFailed>()[0].code, relay::Code::RoomFull);

  constexpr int kCount = 100;
  // The two streams are sent interleaved, and each must arrive complete and in order. B sends to
  // All, yet the first hundred calls B sees must come from actor 1, so its own calls are not
  // expected back as events.
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(a.client.send_rpc(0, "A", RpcTarget::Others, {std::int32_t{i}}));
    ASSERT_TRUE(b.client.send_rpc(0, "B", RpcTarget::All, {std::int32_t{i}, std::string("x")}));
  }
  ASSERT_TRUE(pump_until([&] { return a.all<ev::Rpc>().size() >= kCount && b.all<ev::Rpc>().size() >= kCount; }, 3.0));
  const auto at_a = a.all<ev::Rpc>();
  const auto at_b = b.all<ev::Rpc>();
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(std::get<std::int32_t>(at_b[i].args[0]), i);
    EXPECT_EQ(at_b[i].sender_actor, 1);
    EXPECT_EQ(std::get<std::int32_t>(at_a[i].args[0]), i);
    EXPECT_EQ(at_a[i].sender_actor, 2);
  }

  // Objects: B's destroy of A's object is dropped; the RPC after it shows it was processed.
  const std::int32_t ball = a.client.allocate_view_id();
  ASSERT_TRUE(a.client.spawn(ball, "Ball", {1, 2, 3}, glm::quat(1, 0, 0, 0)));
  ASSERT_TRUE(wait_for<ev::Spawned>(b));
  EXPECT_EQ(b.all<ev::Spawned>()[0].owner_actor, 1);
  EXPECT_EQ(b.all<ev::Spawned>()[0].position, glm::vec3(1, 2, 3));
  ASSERT_TRUE(b.client.destroy(ball));
  ASSERT_TRUE(b.client.send_rpc(0, "Fence", RpcTarget::Others));
  // The hundred earlier calls are still in the list, so the fence is number 101.
  ASSERT_TRUE(pump_until([&] { return a.all<ev::Rpc>().size() > kCount; }, 3.0));
  EXPECT_FALSE(a.saw<ev::Destroyed>());
  // Position updates are unreliable (ENet's throttle may drop some): send one per "frame" as a game does.
  ASSERT_TRUE(pump_until(
      [&] {
        a.client.send_transform(ball, {4, 5, 6}, glm::quat(1, 0, 0, 0));
        return b.saw<ev::Transform>();
      },
      3.0));
  // Each update carried the same position, so it does not matter which of them arrived first.
  EXPECT_EQ(b.all<ev::Transform>()[0].position, glm::vec3(4, 5, 6));
  ASSERT_TRUE(a.client.destroy(ball));
  ASSERT_TRUE(wait_for<ev::Destroyed>(b));
  EXPECT_EQ(b.all<ev::Destroyed>()[0].view_id, ball);
}

TEST_F(EnetRelayTest, KilledClientIsSeenLeavingWithinThePeerTimeout) {
  Device& a = add_device();
  Device& b = add_device();
  party(a, b);
  b.transport.abandon();  // no disconnect reaches the relay
  b.polled = false;
  const double killed_at = seconds_now();
  // The wait allows more than the 4 s checked below, so a leave that comes slightly late fails on
  // its timing. The relay runs with the 1000 ms silence limit RelayProcess adds.
  ASSERT_TRUE(wait_for<ev::MemberLeft>(a, 5.0));
  EXPECT_EQ(a.all<ev::MemberLeft>()[0].actor, 2);
  EXPECT_LT(seconds_now() - killed_at, 4.0);
  EXPECT_EQ(a.client.members().size(), 1u);
}

TEST_F(EnetRelayTest, AKilledRelayIsReportedLost) {
  Device& a = add_device();
  party(a, add_device());
  relay.kill_now();
  const double killed_at = seconds_now();
  ASSERT_TRUE(wait_for<ev::Disconnected>(a, 6.0));
  EXPECT_EQ(a.all<ev::Disconnected>()[0].cause, DisconnectCause::Lost);
  // The client's own silence limit counts here: 3000 ms plus half a second of slack, 3.5 s in all.
  EXPECT_LT(seconds_now() - killed_at, EnetTransportOptions{}.peer_timeout_ms / 1000.0 + 0.5);
}

// A tight relay: one connection per address, two in all, 64 KiB queued per peer, a long silence
// limit so that only the queue cap can close a stalled peer quickly.
class TightRelayTest : public EnetRelayTest {
 protected:
  TightRelayTest()
      : EnetRelayTest({"--max-peers", "2", "--max-peers-per-address", "2", "--max-queued-kb", "64",
                       "--peer-timeout-ms", "20000"}) {}
};

TEST_F(TightRelayTest, AFullRelayRefusesWithAReason) {
  Device& a = add_device();
  Device& b = add_device();
  party(a, b);
  Device& c = add_device();
  // Calls the client directly, because the fixture's connect() would insist on a completed
  // handshake. True only means the attempt has begun; the refusal arrives as an event.
  ASSERT_TRUE(c.client.connect("127.0.0.1", relay.port(), "quillbox", relay::kProtocolVersion, "Cy"));
  ASSERT_TRUE(wait_for<ev::Disconnected>(c, 3.0)) << "the connection past the limit was not refused";
  const auto refused = c.all<ev::Disconnected>()[0];
  EXPECT_EQ(refused.cause, DisconnectCause::Refused);
  EXPECT_EQ(refused.code, relay::Code::RelayBusy);
  EXPECT_EQ(refused.message, "relay busy");
}

TEST_F(TightRelayTest, AStalledPartnerIsClosedOnceItsQueueIsFull) {
  Device& a = add_device();
  Device& b = add_device();
  party(a, b);
  b.polled = false;  // stops taking messages: the relay's queue for it only grows
  const double stalled_at = seconds_now();
  const std::string text(400, 'x');
  ASSERT_TRUE(pump_until(
      [&] {
        // Each pass sends 20 x 400 = 8000 bytes of text, so nine passes carry more than the 64 KiB
        // the relay may queue. With its silence limit at 20 s, a leave within 5 s cannot come from
        // silence.
        for (int i = 0; i < 20; ++i) a.client.send_rpc(0, "Flood", RpcTarget::Others, {text});
        return a.saw<ev::MemberLeft>();
      },
      5.0));
  EXPECT_LT(seconds_now() - stalled_at, 5.0);
  // The transport handles waiting packets before it judges silence, so the relay's reason can be
  // reported ahead of Lost.
  b.polled = true;
  ASSERT_TRUE(wait_for<ev::Disconnected>(b, 3.0));
  EXPECT_EQ(b.all<ev::Disconnected>()[0].cause, DisconnectCause::Kicked);
}

TEST_F(EnetRelayTest, StoppedRelayDisconnectsItsClients) {
  Device& a = add_device();
  Device& b = add_device();
  party(a, b);
  relay.signal_stop();
  ASSERT_TRUE(pump_until([&] { return a.saw<ev::Disconnected>() && b.saw<ev::Disconnected>(); }, 5.0));
  // Signals once more and collects the status. Zero requires a normal exit, since a death by
  // signal would give -1.
  EXPECT_EQ(relay.terminate(), 0);
  EXPECT_EQ(a.all<ev::Disconnected>()[0].cause, DisconnectCause::ServerShutdown);
  EXPECT_EQ(b.all<ev::Disconnected>()[0].cause, DisconnectCause::ServerShutdown);
  EXPECT_FALSE(a.client.connected());
}

TEST_F(EnetRelayTest, VersionMismatchIsRefused) {
  Device& a = add_device();
  // The connection itself succeeds; it is the handshake that fails, so the client must report the
  // refusal without ever having reported ConnectedToMaster.
  ASSERT_TRUE(a.client.connect("127.0.0.1", relay.port(), "quillbox", relay::kProtocolVersion + 1, "Ann"));
  ASSERT_TRUE(wait_for<ev::Disconnected>(a));
  const auto refused = a.all<ev::Disconnected>()[0];
  EXPECT_EQ(refused.cause, DisconnectCause::Refused);
  EXPECT_EQ(refused.code, relay::Code::WrongProtocolVersion);
  EXPECT_FALSE(a.saw<ev::ConnectedToMaster>());
}

TEST_F(EnetRelayTest, NobodyListeningIsAConnectFailure) {
  // Taken from a relay that did run and is then stopped, which gives a port where nothing should
  // be listening.
  const std::uint16_t port = relay.port();
  EXPECT_EQ(relay.terminate(), 0);
  RelayClientOptions options;
  options.connect_timeout = 1.0;
  Device& a = add_device(options);
  ASSERT_TRUE(a.client.connect("127.0.0.1", port, "quillbox", relay::kProtocolVersion, "Ann"));
  ASSERT_TRUE(wait_for<ev::Disconnected>(a, options.connect_timeout + 2.0));
  const DisconnectCause cause = a.all<ev::Disconnected>()[0].cause;
  // Either cause is right, depending on whether the transport reports the failure before the
  // client's one-second limit runs out.
  EXPECT_TRUE(cause == DisconnectCause::ConnectFailed || cause == DisconnectCause::ConnectTimeout)
      << disconnect_cause_name(cause);
}

}  // namespace
}  // namespace qb::platform
