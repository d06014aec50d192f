#include "app/EmbeddedRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "relay/server/RelayServer.h"

namespace qb::app {

namespace {
constexpr std::uint32_t kServiceWaitMs = 5;  // how long one service call may wait for traffic
constexpr std::uint32_t kGoodbyeMs = 200;    // time given to clients to acknowledge the shutdown
}  // namespace

bool EmbeddedRelay::is_loopback(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

bool EmbeddedRelay::udp_port_free(const std::string& host, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  const std::string ip = host == "localhost" ? "127.0.0.1" : host;
  if (inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1) return false;
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

std::unique_ptr<EmbeddedRelay> EmbeddedRelay::start(const std::string& host, std::uint16_t port, std::string& error) {
  std::unique_ptr<EmbeddedRelay> relay(new EmbeddedRelay());
  relay::RelayServerOptions options;
  options.bind = host == "localhost" ? "127.0.0.1" : host;
  options.port = port;
  // It serves this app and its computer opponent only: the overload guard would read the machine's
  // other work as the relay's and refuse the player's party as "relay busy".
  options.load.busy_cpu = 1.0;
  options.load.busy_pass_ms = 10000.0;
  relay->server_ = std::make_unique<relay::RelayServer>(options);
  if (!relay->server_->start(error)) return nullptr;
  relay->thread_ = std::thread([r = relay.get()] {
    while (!r->stop_.load(std::memory_order_relaxed)) r->server_->service(kServiceWaitMs);
    r->server_->stop(kGoodbyeMs);
  });
  return relay;
}

EmbeddedRelay::~EmbeddedRelay() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::uint16_t EmbeddedRelay::port() const { return server_->port(); }

}  // namespace qb::app
