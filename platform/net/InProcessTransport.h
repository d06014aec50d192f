#pragma once
#include "platform/net/Transport.h"
#include "relay/core/RelayCore.h"

namespace qb::platform {

class InProcessRelay;

// One device's connection to an InProcessRelay. The host and port given to connect() are ignored.
class InProcessTransport final : public Transport {
 public:
  explicit InProcessTransport(InProcessRelay& relay);
  ~InProcessTransport() override;  // a live connection is closed politely
  InProcessTransport(const InProcessTransport&) = delete;
  InProcessTransport& operator=(const InProcessTransport&) = delete;

  bool connect(const std::string& host, std::uint16_t port) override;
  void send(Channel channel, std::span<const std::uint8_t> bytes) override;
  void poll(double now, std::vector<TransportEvent>& out) override;
  void disconnect() override;

  // The client dies silently: nothing more goes either way, and the relay drops it after its peer
  // timeout, as it would a crashed or unplugged device.
  void kill();

 private:
  InProcessRelay& relay_;
  relay::PeerId peer_ = 0;  // 0 when there is no connection
  double last_now_ = 0.0;   // clock of the last poll, the send time of what follows
};

}  // namespace qb::platform
