#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "relay/core/RelayCore.h"
#include "relay/server/LoadMonitor.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace qb::relay {

struct RelayServerOptions {
  std::string bind = "127.0.0.1";  // address to listen on
  std::uint16_t port = 7777;       // UDP port; 0 picks a free one (see RelayServer::port)
  // Simultaneous connections, [1, 4079]. A few slots more are kept so that a connection past the
  // limit is refused with RelayFull instead of being ignored (ENet has 4095 peer ids in all).
  std::size_t max_peers = 4000;
  // A peer silent this long is dropped as timed out, [100, 600000] ms. ENet pings every 500 ms, so
  // a live peer is never silent for long; a vanished one is noticed within this plus 0.1 s.
  std::uint32_t peer_timeout_ms = 2500;
  // After a busy service call, wait until this many microseconds have passed since it began, so the
  // next call finds a batch of packets: every ENet pass walks all peers, and one pass per packet
  // costs more than the relaying itself under load. Adds at most this much latency. 0 disables.
  std::uint32_t batch_us = 0;
  // The socket's receive (and send) buffer. Bursts larger than the buffer are dropped by the
  // kernel, and ENet's retransmissions then add to the load. The kernel may grant less.
  std::size_t socket_buffer_bytes = 8u << 20;
  // Outgoing data queued for one peer (sent and not yet acknowledged, or waiting to be sent). A
  // peer over it does not take its messages and is closed with QueueOverflow. 0: no cap.
  std::size_t max_queued_bytes = 1u << 20;
  LoadLimits load;
  RelayConfig core;
};

// The relay on an ENet host: UDP, two channels (0 reliable ordered, 1 unreliable sequenced),
// single-threaded. The owner calls service() in a loop; stop() disconnects everyone.
class RelayServer {
 public:
  explicit RelayServer(RelayServerOptions options);
  ~RelayServer();
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;

  // Binds the socket. False (with a reason) when the address is bad or the port is taken.
  bool start(std::string& error);
  bool running() const { return host_ != nullptr; }
  std::uint16_t port() const;  // the bound port, also when 0 was asked for

  // Waits up to `timeout_ms` for traffic, handles everything that arrived, runs the core's timers
  // and sends what is queued.
  void service(std::uint32_t timeout_ms);
  // Disconnects every peer with ServerShutdown, waits up to `linger_ms` for their acknowledgements,
  // then closes the socket.
  void stop(std::uint32_t linger_ms = 500);

  // Shares room names with other relays through `directory` (which must outlive the server);
  // clients reach this relay at `host`:`port`.
  void set_directory(RoomDirectory* directory, const std::string& host, std::uint16_t port);

  const RelayCore& core() const;
  std::size_t connected_peers() const;
  const LoadMonitor& load() const { return monitor_; }
  std::size_t socket_buffer_bytes() const { return socket_buffer_bytes_; }  // as granted
  std::uint64_t refused_full() const { return refused_full_; }
  std::uint64_t queue_overflows() const { return queue_overflows_; }

 private:
  class Output;

  double now() const;
  void on_connect(ENetPeer* peer);
  void drop_silent_peers();
  void drop_overflowed_peers();
  void watch_load(double pass_ms);
  void take_directory_replies();

  RelayServerOptions options_;
  ENetHost* host_ = nullptr;
  std::unique_ptr<Output> output_;
  std::unique_ptr<RelayCore> core_;
  LoadMonitor monitor_;
  std::uint32_t next_peer_id_ = 1;
  long long start_ns_ = 0;
  long long next_sweep_ns_ = 0;
  long long next_load_ns_ = 0;
  double longest_pass_ms_ = 0.0;
  double next_full_log_ = 0.0;
  double next_budget_log_ = 0.0;
  std::size_t socket_buffer_bytes_ = 0;
  unsigned long socket_inode_ = 0;
  std::uint64_t refused_full_ = 0;
  std::uint64_t queue_overflows_ = 0;
  RoomDirectory* directory_ = nullptr;
  std::vector<std::pair<std::uint64_t, DirectoryReply>> directory_replies_;
};

// Datagrams the kernel dropped on the IPv4 UDP socket with this inode (from /proc/net/udp); 0 when
// it cannot be read.
std::uint64_t udp_socket_drops(unsigned long inode);

}  // namespace qb::relay
