#pragma once
#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace qb::relay {

struct LoadPlan {
  std::string host = "127.0.0.1";
  std::uint16_t port = 7777;
  bool echo = false;           // target quillbox-echo: pair by key, no relay protocol handshake
  double rate = 20.0;          // RPCs per second per client
  double seconds = 30.0;       // length of the send phase
  double drain_seconds = 2.0;  // wait for stragglers after the send phase
  std::string app_id = "quillbox";
};

// Totals of one worker.
struct LoadResult {
  std::uint64_t sent = 0;
  std::uint64_t received = 0;
  std::uint64_t out_of_order = 0;
  std::uint64_t unexpected = 0;  // failures and messages a healthy run never gets
  std::vector<float> latencies_us;  // one-way, per received RPC
};

// Signals shared by the workers and the main thread.
struct LoadClock {
  std::atomic<int> rooms_ready{0};
  std::atomic<bool> go{false};            // every room is ready: start sending
  std::atomic<long long> send_start_ns{0};  // steady clock; the send phase starts here
  std::atomic<bool> abort{false};
};

long long steady_now_ns();

// Runs `rooms` rooms of two clients on one ENet host from one thread: connect, handshake, create
// and join, then each client sends RPCs to Others at the plan's rate, carrying a send timestamp.
class LoadWorker {
 public:
  LoadWorker(const LoadPlan& plan, LoadClock& clock, int first_room, int rooms);
  ~LoadWorker();
  LoadWorker(const LoadWorker&) = delete;
  LoadWorker& operator=(const LoadWorker&) = delete;

  void run();  // the thread body
  const LoadResult& result() const { return result_; }
  const std::string& error() const { return error_; }

 private:
  struct Client;

  bool start();
  bool connect_some(std::size_t count);
  void handle_receive(Client& client, const std::uint8_t* data, std::size_t size, long long now);
  void on_ready(Client& client);
  void send_rpc(Client& client, long long now);
  void service(int timeout_ms);
  void send(Client& client, std::uint8_t channel, const std::vector<std::uint8_t>& bytes);

  const LoadPlan& plan_;
  LoadClock& clock_;
  int first_room_;
  int rooms_;
  ENetHost* host_ = nullptr;
  ENetAddress address_{};
  std::size_t next_connect_ = 0;
  std::vector<Client> clients_;
  LoadResult result_;
  std::string error_;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace qb::relay
