#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "relay/core/RelayCore.h"

typedef struct _ENetHost ENetHost;

namespace qb::relay {

struct RelayServerOptions {
  std::string bind = "127.0.0.1";  // address to listen on
  std::uint16_t port = 7777;       // UDP port; 0 picks a free one (see RelayServer::port)
  std::size_t max_peers = 4000;    // simultaneous connections, [1, 4095] (ENet's peer id space)
  // A peer that stops answering is dropped after about this long (ENet's peer timeout, applied as
  // both its minimum and maximum), [100, 600000] ms.
  std::uint32_t peer_timeout_ms = 5000;
  // After a busy service call, wait until this many microseconds have passed since it began, so the
  // next call finds a batch of packets: every ENet pass walks all peers, and one pass per packet
  // costs more than the relaying itself under load. Adds at most this much latency. 0 disables.
  std::uint32_t batch_us = 0;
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

  const RelayCore& core() const;
  std::size_t connected_peers() const;

 private:
  class Output;

  double now() const;

  RelayServerOptions options_;
  ENetHost* host_ = nullptr;
  std::unique_ptr<Output> output_;
  std::unique_ptr<RelayCore> core_;
  std::uint32_t next_peer_id_ = 1;
  long long start_ns_ = 0;
};

}  // namespace qb::relay
