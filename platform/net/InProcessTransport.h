#pragma once
#include "platform/net/Transport.h"
#include "relay/core/RelayCore.h"

namespace qb::platform {

class Clock;
class InProcessRelay;

// One device's connection to an InProcessRelay. The host and port given to connect() are ignored.
// Every transport of one relay must poll on one time line: by default the polling device's time,
// or `clock` when given (a device made later than the others, whose own time started later).
class InProcessTransport final : public Transport {
 public:
  explicit InProcessTransport(InProcessRelay& relay, const Clock* clock = nullptr);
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
  double now(double polled) const;

  InProcessRelay& relay_;
  const Clock* clock_ = nullptr;
  relay::PeerId peer_ = 0;  // 0 when there is no connection
  double last_now_ = 0.0;   // clock of the last poll, the send time of what follows
};

}  // namespace qb::platform
