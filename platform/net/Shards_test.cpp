// Three relays sharing one room directory in a redis-server of the test's own, on loopback: a
// party made on one relay is joined through another (the client follows the redirect by itself),
// two relays racing for one code never both get it, a killed relay's codes come free, and Redis
// going away and coming back. Also the load generator against them, and a relay's admission of
// parties by their cost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <nlohmann/json.hpp>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/EnetTransport.h"
#include "platform/net/RelayClient.h"
#include "relay/protocol/Limits.h"

namespace qb::platform {
namespace {

namespace ev = client_event;

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A child process; its first stdout line is kept when asked for.
class Process {
 public:
  Process(std::vector<std::string> args, bool read_line, double line_timeout = 5.0) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      if (read_line) {
        dup2(out[1], STDOUT_FILENO);
      } else {
        const int null = open("/dev/null", O_WRONLY);  // nobody reads it: a closed pipe would kill the child
        dup2(null, STDOUT_FILENO);
      }
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    if (read_line) {
      pollfd fd{out[0], POLLIN, 0};
      const double deadline = seconds_now() + line_timeout;
      while (line_.find('\n') == std::string::npos && seconds_now() < deadline) {
        if (::poll(&fd, 1, 100) <= 0) continue;
        char buffer[128];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line_.append(buffer, static_cast<std::size_t>(n));
      }
    }
    close(out[0]);
  }
  ~Process() { stop(SIGKILL); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  void stop(int signal_number) {
    if (pid_ <= 0) return;
    kill(pid_, signal_number);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  const std::string& line() const { return line_; }

 private:
  pid_t pid_ = -1;
  std::string line_;
};

std::uint16_t free_tcp_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// With a password, "answers" means it asks for it.
bool redis_answers(std::uint16_t port, bool password = false) {
  const timeval timeout{0, 200000};
  redisContext* c = redisConnectWithTimeout("127.0.0.1", port, timeout);
  bool ok = false;
  if (c && !c->err) {
    auto* reply = static_cast<redisReply*>(redisCommand(c, "PING"));
    ok = reply && reply->type == (password ? REDIS_REPLY_ERROR : REDIS_REPLY_STATUS);
    if (reply) freeReplyObject(reply);
  }
  if (c) redisFree(c);
  return ok;
}

struct Device {
  Device() : client(transport, RelayClientOptions{2.0}) {}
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
  EnetTransport transport;
  RelayClient client;
  std::vector<ClientEvent> events;
};

class ShardsTest : public ::testing::Test {
 protected:
  static constexpr int kTtlMs = 1000;

  void SetUp() override {
    redis_port = free_tcp_port();
    start_redis();
    ASSERT_TRUE(redis_answers(redis_port)) << "redis-server did not start (scripts/setup installs it)";
    for (int i = 0; i < 3; ++i) {
      shards.push_back(std::make_unique<Process>(
          std::vector<std::string>{QB_RELAY_BINARY, "--bind", "127.0.0.1", "--port", "0", "--log-level", "warn",
                                   "--directory", "127.0.0.1:" + std::to_string(redis_port), "--directory-ttl-ms",
                                   std::to_string(kTtlMs)},
          true));
      const std::string& line = shards.back()->line();
      const auto colon = line.rfind(':');
      ASSERT_TRUE(line.rfind("listening ", 0) == 0 && colon != std::string::npos) << "shard " << i << ": " << line;
      ports.push_back(static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1))));
    }
  }

  void start_redis() {
    redis = std::make_unique<Process>(
        std::vector<std::string>{"redis-server", "--port", std::to_string(redis_port), "--bind", "127.0.0.1",
                                 "--save", "", "--appendonly", "no", "--loglevel", "warning"},
        false);
    const double deadline = seconds_now() + 5.0;
    while (!redis_answers(redis_port) && seconds_now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  bool redis_has(const std::string& key) {
    const timeval timeout{0, 200000};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", redis_port, timeout);
    bool found = false;
    if (c && !c->err) {
      auto* reply = static_cast<redisReply*>(redisCommand(c, "EXISTS %s", key.c_str()));
      found = reply && reply->type == REDIS_REPLY_INTEGER && reply->integer == 1;
      if (reply) freeReplyObject(reply);
    }
    if (c) redisFree(c);
    return found;
  }

  Device& device() {
    devices.push_back(std::make_unique<Device>());
    return *devices.back();
  }

  bool pump_until(const std::function<bool()>& done, double timeout) {
    const double deadline = seconds_now() + timeout;
    while (true) {
      for (auto& d : devices) d->client.poll(seconds_now(), d->events);
      if (done()) return true;
      if (seconds_now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  template <class T>
  bool wait_for(Device& d, double timeout = 3.0) {
    return pump_until([&] { return d.saw<T>(); }, timeout);
  }

  void connect(Device& d, int shard) {
    ASSERT_TRUE(d.client.connect("127.0.0.1", ports[static_cast<std::size_t>(shard)], "quillbox",
                                 relay::kProtocolVersion, "P"));
    ASSERT_TRUE(wait_for<ev::ConnectedToMaster>(d)) << "no handshake with shard " << shard;
  }

  // Creates `code` and waits for the outcome: true when created.
  bool create(Device& d, const std::string& code) {
    d.events.clear();
    if (!d.client.create_room(code)) return false;
    pump_until([&] { return d.saw<ev::JoinedRoom>() || d.saw<ev::CreateRoomFailed>(); }, 3.0);
    return d.saw<ev::JoinedRoom>();
  }

  std::uint16_t redis_port = 0;
  std::unique_ptr<Process> redis;
  std::vector<std::unique_ptr<Process>> shards;
  std::vector<std::uint16_t> ports;
  std::vector<std::unique_ptr<Device>> devices;
};

TEST_F(ShardsTest, APartyMadeOnOneShardIsJoinedThroughAnother) {
  Device& a = device();
  Device& b = device();
  connect(a, 0);
  connect(b, 1);
  ASSERT_TRUE(create(a, "AB12CD"));
  ASSERT_TRUE(b.client.join_room("AB12CD"));
  ASSERT_TRUE(pump_until([&] { return b.saw<ev::JoinedRoom>() || b.saw<ev::JoinRoomFailed>(); }, 5.0));
  ASSERT_TRUE(b.saw<ev::JoinedRoom>()) << b.all<ev::JoinRoomFailed>()[0].message;
  // The player saw an ordinary join: one handshake, one join, no disconnect.
  EXPECT_EQ(b.all<ev::ConnectedToMaster>().size(), 1u);
  EXPECT_FALSE(b.saw<ev::Disconnected>());
  EXPECT_EQ(b.client.local_actor(), 2);
  ASSERT_TRUE(wait_for<ev::MemberEntered>(a));
  ASSERT_TRUE(b.client.send_rpc(0, "Hi", RpcTarget::Others));
  ASSERT_TRUE(wait_for<ev::Rpc>(a));
  EXPECT_EQ(a.all<ev::Rpc>()[0].sender_actor, 2);

  // A code nobody holds is not found, whichever shard is asked.
  Device& c = device();
  connect(c, 2);
  ASSERT_TRUE(c.client.join_room("ZZ99ZZ"));
  ASSERT_TRUE(wait_for<ev::JoinRoomFailed>(c));
  EXPECT_EQ(c.all<ev::JoinRoomFailed>()[0].code, relay::Code::RoomNotFound);
}

TEST_F(ShardsTest, TwoShardsRacingForOneCodeNeverBothHoldIt) {
  Device& x = device();
  Device& y = device();
  connect(x, 0);
  connect(y, 1);
  for (int round = 0; round < 10; ++round) {
    const std::string code = "RACE" + std::to_string(round);
    x.events.clear();
    y.events.clear();
    ASSERT_TRUE(x.client.create_room(code));
    ASSERT_TRUE(y.client.create_room(code));
    ASSERT_TRUE(pump_until(
        [&] {
          return (x.saw<ev::JoinedRoom>() || x.saw<ev::CreateRoomFailed>()) &&
                 (y.saw<ev::JoinedRoom>() || y.saw<ev::CreateRoomFailed>());
        },
        3.0));
    EXPECT_NE(x.saw<ev::JoinedRoom>(), y.saw<ev::JoinedRoom>()) << "round " << round;
    Device& loser = x.saw<ev::JoinedRoom>() ? y : x;
    ASSERT_TRUE(loser.saw<ev::CreateRoomFailed>());
    EXPECT_EQ(loser.all<ev::CreateRoomFailed>()[0].code, relay::Code::RoomAlreadyExists);
    Device& winner = x.saw<ev::JoinedRoom>() ? x : y;
    ASSERT_TRUE(winner.client.leave_room());
    ASSERT_TRUE(wait_for<ev::LeftRoom>(winner));
  }
}

TEST_F(ShardsTest, AKilledShardsCodesComeFreeWithinTheTimeToLive) {
  Device& a = device();
  connect(a, 2);
  ASSERT_TRUE(create(a, "DEAD01"));
  shards[2]->stop(SIGKILL);
  const double killed_at = seconds_now();

  // A join sent to the dead shard fails like any unreachable party, and the client is back on the
  // shard it asked.
  Device& b = device();
  connect(b, 0);
  ASSERT_TRUE(b.client.join_room("DEAD01"));
  ASSERT_TRUE(wait_for<ev::JoinRoomFailed>(b, 8.0));
  EXPECT_FALSE(b.saw<ev::Disconnected>());
  ASSERT_TRUE(pump_until([&] { return b.client.connected_and_ready(); }, 3.0));

  // The code is free again once its entry has expired.
  Device& c = device();
  connect(c, 1);
  bool created = false;
  while (!created && seconds_now() - killed_at < kTtlMs / 1000.0 + 5.0) {
    created = create(c, "DEAD01");
    if (!created) pump_until([] { return false; }, 0.1);
  }
  EXPECT_TRUE(created);
  EXPECT_LT(seconds_now() - killed_at, kTtlMs / 1000.0 + 5.0);
  ASSERT_TRUE(wait_for<ev::Disconnected>(a, 5.0));
  EXPECT_EQ(a.all<ev::Disconnected>()[0].cause, DisconnectCause::Lost);
}

TEST_F(ShardsTest, WithoutRedisNoNewPartiesButTheOldOnesGoOnAndAllIsBackWithIt) {
  Device& a = device();
  Device& b = device();
  connect(a, 0);
  connect(b, 1);
  ASSERT_TRUE(create(a, "KEEP01"));
  ASSERT_TRUE(b.client.join_room("KEEP01"));
  ASSERT_TRUE(wait_for<ev::JoinedRoom>(b, 5.0));

  redis->stop(SIGTERM);
  Device& c = device();
  connect(c, 1);
  EXPECT_FALSE(create(c, "NEW001"));
  ASSERT_TRUE(c.saw<ev::CreateRoomFailed>());
  EXPECT_EQ(c.all<ev::CreateRoomFailed>()[0].code, relay::Code::RelayBusy);
  // The party already made goes on.
  ASSERT_TRUE(a.client.send_rpc(0, "StillHere", RpcTarget::Others));
  ASSERT_TRUE(wait_for<ev::Rpc>(b));

  start_redis();  // empty: what the shards hold must be registered again
  ASSERT_TRUE(redis_answers(redis_port));
  bool created = false;
  const double back_at = seconds_now();
  while (!created && seconds_now() - back_at < 10.0) {
    created = create(c, "NEW001");
    if (!created) pump_until([] { return false; }, 0.1);
  }
  EXPECT_TRUE(created);
  // KEEP01 is registered again by the shard that holds it, and a join through the third shard
  // reaches it (and finds it full).
  bool registered = false;
  while (!registered && seconds_now() - back_at < 10.0) {
    registered = redis_has("quillbox:room:KEEP01");
    if (!registered) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(registered);
  Device& d = device();
  connect(d, 2);
  // The third shard reconnects to Redis within half a second; until then it answers RelayBusy.
  relay::Code code = relay::Code::RelayBusy;
  while (code == relay::Code::RelayBusy && seconds_now() - back_at < 10.0) {
    d.events.clear();
    ASSERT_TRUE(pump_until([&] { return d.client.join_room("KEEP01"); }, 3.0));
    ASSERT_TRUE(wait_for<ev::JoinRoomFailed>(d, 5.0));
    code = d.all<ev::JoinRoomFailed>()[0].code;
    if (code == relay::Code::RelayBusy) pump_until([] { return false; }, 0.1);
  }
  EXPECT_EQ(code, relay::Code::RoomFull);
}

// The load generator's JSON line, from a run of `args` after the binary.
nlohmann::json run_loadgen(std::vector<std::string> args) {
  args.insert(args.begin(), QB_LOADGEN_BINARY);
  Process loadgen(std::move(args), true, 30.0);
  auto result = nlohmann::json::parse(loadgen.line(), nullptr, false);
  EXPECT_FALSE(result.is_discarded()) << "load generator said: '" << loadgen.line() << "'";
  return result;
}

// The load generator finds the shards in the directory, sends every joiner to another shard (which
// redirects it), sends from two source addresses, and times the leave notices of joiners that
// vanish without a word.
TEST_F(ShardsTest, TheLoadGeneratorReachesEveryShardThroughTheDirectory) {
  const auto result = run_loadgen({"--directory", "127.0.0.1:" + std::to_string(redis_port), "--join-elsewhere",
                                   "--rooms", "12", "--ramp", "40", "--rate", "10", "--seconds", "3", "--sources",
                                   "2", "--kill", "3", "--kill-spread", "0.2"});
  ASSERT_TRUE(result.is_object());
  EXPECT_EQ(result.value("relays", 0), 3);
  EXPECT_EQ(result.value("admitted", 0), 12);
  EXPECT_EQ(result.value("redirects", 0), 12);
  EXPECT_GT(result.value("sent", 0), 0);
  EXPECT_EQ(result.value("lost", -1), 0);
  ASSERT_TRUE(result.contains("shards"));
  for (const auto& shard : result["shards"]) {
    EXPECT_EQ(shard.value("admitted", 0), 4) << shard.dump();
    EXPECT_EQ(shard.value("lost", -1), 0) << shard.dump();
  }
  EXPECT_EQ(result["leave"].value("killed", 0), 3);
  EXPECT_EQ(result["leave"].value("noticed", 0), 3);
}

// Until it has measured what a party costs, a relay told that one costs a quarter of a core takes
// three (within its 75% of a core) and refuses the rest as busy; the three lose nothing.
TEST(RelayAdmission, PartiesPastTheExpectedCostAreRefusedAsBusy) {
  Process relay({QB_RELAY_BINARY, "--bind", "127.0.0.1", "--port", "0", "--log-level", "error", "--room-cost",
                 "0.25", "--busy-cpu", "0.75"},
                true);
  const std::string& line = relay.line();
  const auto colon = line.rfind(':');
  ASSERT_TRUE(line.rfind("listening ", 0) == 0 && colon != std::string::npos) << line;
  const auto result = run_loadgen({"--relay", "127.0.0.1:" + line.substr(colon + 1, line.find('\n') - colon - 1),
                                   "--rooms", "6", "--ramp", "30", "--rate", "10", "--seconds", "1"});
  ASSERT_TRUE(result.is_object());
  const int admitted = result.value("admitted", 0);
  // A loaded machine can make the relay busy by its loop lag as well: never more than three.
  EXPECT_GE(admitted, 1);
  EXPECT_LE(admitted, 3);
  EXPECT_EQ(result.value("refused", 0), 6 - admitted);
  EXPECT_EQ(result.value("failed", -1), 0);
  EXPECT_EQ(result.value("lost", -1), 0);
  ASSERT_TRUE(result.contains("refusals"));
  EXPECT_EQ(result["refusals"].value("relay busy", 0), 6 - admitted);
}

// A directory with a password: a relay gets in with it (from a file or the environment) and
// without it stops with Redis's reason, never showing the password.
TEST(DirectoryPassword, ARelayGetsInOnlyWithThePasswordAndNeverShowsIt) {
  const std::uint16_t port = free_tcp_port();
  const std::string secret = "pw-of-the-test-42";
  Process redis({"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                 "--appendonly", "no", "--loglevel", "warning", "--requirepass", secret},
                false);
  const double deadline = seconds_now() + 5.0;
  while (!redis_answers(port, true) && seconds_now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(redis_answers(port, true)) << "redis-server did not start";
  char good[] = "/tmp/qb-directory-pw-XXXXXX";
  char bad[] = "/tmp/qb-directory-pw-XXXXXX";
  for (auto [path, text] : {std::pair<char*, std::string>{good, secret + "\n"}, {bad, "not-it\n"}}) {
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
  }
  const std::string relay = std::string(QB_RELAY_BINARY) + " --bind 127.0.0.1 --port 0 --log-level warn " +
                            "--directory 127.0.0.1:" + std::to_string(port);
  struct Case {
    const char* what;
    std::string command;  // run by sh, its log on stdout
    const char* first_line;
  };
  const std::vector<Case> cases = {
      {"none", "exec " + relay, "NOAUTH"},
      {"wrong file", "exec " + relay + " --directory-password-file " + bad, "authentication refused"},
      {"missing file", "exec " + relay + " --directory-password-file /nonexistent/pw", "cannot read"},
      {"file", "exec " + relay + " --directory-password-file " + good, "listening "},
      {"environment", "exec env QUILLBOX_DIRECTORY_PASSWORD=" + secret + " " + relay, "listening "},
  };
  for (const Case& c : cases) {
    Process shard({"sh", "-c", c.command + " 2>&1"}, true);
    EXPECT_NE(shard.line().find(c.first_line), std::string::npos) << c.what << ": " << shard.line();
    EXPECT_EQ(shard.line().find(secret), std::string::npos) << c.what;
  }
  unlink(good);
  unlink(bad);
}

}  // namespace
}  // namespace qb::platform
