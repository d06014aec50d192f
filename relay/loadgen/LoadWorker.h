#pragma once
#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace qb::relay {

// One relay the load goes to (or that a redirect named).
struct LoadTarget {
  std::string host;
  std::uint16_t port = 0;
  int pid = 0;  // of the relay process on this machine, to read its CPU and memory; 0: unknown
  std::string name() const { return host + ":" + std::to_string(port); }
};

// The relays of a run, shared by the workers: a redirect to a relay not in the list adds it.
class LoadTargets {
 public:
  explicit LoadTargets(std::vector<LoadTarget> targets) : targets_(std::move(targets)) {}
  int index_of(const std::string& host, std::uint16_t port);
  std::size_t size() const;
  LoadTarget at(std::size_t index) const;

 private:
  mutable std::mutex mutex_;
  std::vector<LoadTarget> targets_;
};

struct LoadPlan {
  bool echo = false;           // target quillbox-echo: pair by key, no relay protocol handshake
  double rate = 20.0;          // RPCs per second per client
  double seconds = 30.0;       // length of the send phase (with a ramp: after the last room opened)
  double drain_seconds = 2.0;  // wait for stragglers after the send phase
  std::string app_id = "quillbox";
  // Rooms opened per second; each room sends from the moment both members are in. 0: every room is
  // opened first and all start sending together.
  double ramp = 0.0;
  double room_timeout = 10.0;        // seconds a room has, from its opening, to have both members in
  bool join_elsewhere = false;       // joiners connect to the next relay and follow its redirect
  std::vector<std::string> sources;  // local addresses to send from, one per worker in turn
  int kill = 0;                      // rooms whose joiner vanishes without a word once all are sending
  double kill_spread = 1.0;          // seconds over which those vanish
  // The last `lobbies` rooms opened wait in their lobby once both members are in, sending nothing,
  // and all start sending together `lobby_start` seconds after the steady phase starts.
  int lobbies = 0;
  double lobby_start = 2.0;
  // The first `stall` rooms' joiners stop taking anything `stall_at` seconds into the steady phase
  // (as a frozen process does), while their creators send `stall_rate` RPCs a second of about
  // `stall_bytes` each: what the relay queues for them shows in its memory.
  int stall = 0;
  double stall_at = 1.0;
  double stall_rate = 500.0;
  std::size_t stall_bytes = 2000;
};

// Figures of the rooms living on one relay.
struct ShardResult {
  std::uint64_t rooms = 0;         // opened
  std::uint64_t admitted = 0;      // both members in
  std::uint64_t refused = 0;       // the relay said no (busy, full, address cap)
  std::uint64_t failed = 0;        // no answer in time, or an unexpected failure
  std::uint64_t disconnected = 0;  // clients of admitted rooms that lost their connection
  std::uint64_t redirects = 0;
  std::uint64_t sent = 0;  // by clients of admitted rooms whose members all stayed
  std::uint64_t received = 0;
  std::uint64_t out_of_order = 0;
  std::vector<float> latencies_us;  // one-way, per received RPC
  void add(ShardResult&& other);
};

// Totals of one worker, by relay (index into LoadTargets).
struct LoadResult {
  std::vector<ShardResult> shards;
  // With lobbies, the same figures for the rooms that played from the start and for the lobbies.
  ShardResult playing;
  ShardResult lobbies;
  std::uint64_t unexpected = 0;                   // messages a healthy run never gets
  std::map<std::string, std::uint64_t> refusals;  // by reason
  std::vector<float> leave_ms;                    // from a joiner vanishing to its partner's leave notice
  std::uint64_t killed = 0;
  std::vector<float> stall_close_ms;  // from a joiner's stall to its partner's leave notice
  std::uint64_t stalled = 0;
  std::string first_disconnect;  // what the first admitted client that lost its connection was told
};

// Signals shared by the workers and the main thread.
struct LoadClock {
  std::atomic<int> rooms_settled{0};          // ready, refused or failed
  std::atomic<bool> go{false};                // start sending (without a ramp: every room is settled)
  std::atomic<long long> open_start_ns{0};    // with a ramp: room i opens at this plus i / ramp
  std::atomic<long long> send_start_ns{0};    // steady clock; without a ramp the send phase starts here
  std::atomic<long long> steady_start_ns{0};  // every room has been opened and had time to settle
  std::atomic<long long> send_end_ns{0};
  std::atomic<bool> abort{false};
};

long long steady_now_ns();

// Runs `rooms` rooms of two clients on one ENet host from one thread: connect, handshake, create
// and join (following redirects), then each client sends RPCs to Others at the plan's rate,
// carrying a send timestamp.
class LoadWorker {
 public:
  LoadWorker(const LoadPlan& plan, LoadTargets& targets, LoadClock& clock, int first_room, int rooms,
             int total_rooms, std::string source, std::uint64_t seed);
  ~LoadWorker();
  LoadWorker(const LoadWorker&) = delete;
  LoadWorker& operator=(const LoadWorker&) = delete;

  void run();  // the thread body
  const LoadResult& result() const { return result_; }
  LoadResult& result() { return result_; }
  const std::string& error() const { return error_; }

 private:
  struct Client;
  struct Room;

  bool start();
  bool connect(Client& client, int target);
  void open_room(Room& room);
  void settle(Room& room, int state, const std::string& reason);
  void handle_receive(Client& client, const std::uint8_t* data, std::size_t size, long long now);
  void on_ready(Client& client, long long now);
  void on_disconnect(Client& client, std::uint32_t reason);
  void send_rpc(Client& client, long long now);
  void service(int timeout_ms);
  void send(Client& client, std::uint8_t channel, const std::vector<std::uint8_t>& bytes);
  void kill(Room& room, long long now);
  void stall(long long now);
  void service_host(ENetHost* host, int timeout_ms);
  void send_padded_rpc(Client& client, long long now);
  void finish();
  ShardResult& shard(int index);
  // The figures a room's events count in: its relay's, and with lobbies its group's.
  template <typename F>
  void count(const Room& room, F&& f);
  bool lobby(const Room& room) const;
  long long lobby_start_ns() const;  // steady clock

  const LoadPlan& plan_;
  LoadTargets& targets_;
  LoadClock& clock_;
  int first_room_;
  int rooms_count_;
  int total_rooms_;
  std::string source_;
  std::mt19937_64 random_;
  ENetHost* host_ = nullptr;
  ENetHost* stall_host_ = nullptr;  // the stalling joiners' own host, not serviced once they stall
  bool stalled_ = false;
  std::size_t next_open_ = 0;
  std::vector<Client> clients_;
  std::vector<Room> rooms_;
  LoadResult result_;
  std::string error_;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace qb::relay
