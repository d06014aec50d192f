#pragma once
#include <cstdint>

#include "platform/net/Transport.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace qb::platform {

struct EnetTransportOptions {
  std::uint32_t peer_timeout_ms = 3000;  // the relay is taken as lost once silent this long (it pings every 0.5 s)
};

// The UDP transport: an ENet client host with one peer, serviced with a zero timeout from poll().
// Sends are flushed at once, so a message does not wait for the next frame.
class EnetTransport final : public Transport {
 public:
  explicit EnetTransport(EnetTransportOptions options = {});
  ~EnetTransport() override;
  EnetTransport(const EnetTransport&) = delete;
  EnetTransport& operator=(const EnetTransport&) = delete;

  bool connect(const std::string& host, std::uint16_t port) override;
  void send(Channel channel, std::span<const std::uint8_t> bytes) override;
  void poll(double now, std::vector<TransportEvent>& out) override;
  void disconnect() override;

  // Drops the connection without a word to the relay, as a crashed or unplugged client would.
  void abandon();

 private:
  void close_host();

  EnetTransportOptions options_;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  std::uint32_t connected_at_ms_ = 0;  // ENet's clock
  bool initialized_ = false;
};

}  // namespace qb::platform
