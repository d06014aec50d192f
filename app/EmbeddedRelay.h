#pragma once
// A relay run inside the app on a background thread, so that two windows on one computer can
// party with no set-up: the first window to start on a free loopback port serves it, the others
// connect to it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace qb::relay {
class RelayServer;
}

namespace qb::app {

class EmbeddedRelay {
 public:
  // Binds host:port and starts serving on a thread of its own. Null with `error` when the port
  // cannot be bound.
  static std::unique_ptr<EmbeddedRelay> start(const std::string& host, std::uint16_t port, std::string& error);
  // Says goodbye to the connected clients and stops the thread.
  ~EmbeddedRelay();
  EmbeddedRelay(const EmbeddedRelay&) = delete;
  EmbeddedRelay& operator=(const EmbeddedRelay&) = delete;

  std::uint16_t port() const;

  // "localhost", 127.0.0.0/8 or ::1.
  static bool is_loopback(const std::string& host);
  // Whether a UDP socket can be bound to host:port right now (nobody serves it). IPv4 only.
  static bool udp_port_free(const std::string& host, std::uint16_t port);

 private:
  EmbeddedRelay() = default;

  std::unique_ptr<relay::RelayServer> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace qb::app
