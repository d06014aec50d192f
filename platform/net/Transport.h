#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "relay/protocol/Codes.h"

namespace qb::platform {

using relay::Channel;

// Why a transport connection ended.
enum class TransportClose : std::uint8_t {
  ConnectFailed,  // never connected: nobody answered in time
  Lost,           // the other side stopped answering, or closed without a reason
  Closed,         // the relay closed it; `reason` says why
};

struct TransportEvent {
  enum class Type : std::uint8_t { Connected, Packet, Disconnected };
  TransportEvent() = default;
  explicit TransportEvent(Type t) : type(t) {}

  Type type = Type::Packet;
  Channel channel = Channel::Reliable;    // Packet
  std::vector<std::uint8_t> data;         // Packet
  TransportClose close = TransportClose::Lost;                  // Disconnected
  relay::DisconnectReason reason = relay::DisconnectReason::None;  // Disconnected with Closed
};

// A client's connection to a relay: two channels (0 reliable ordered, 1 unreliable sequenced),
// polled once per frame, never blocking.
class Transport {
 public:
  virtual ~Transport() = default;
  // Starts connecting; the outcome arrives from poll(). False when it cannot even start (bad host).
  virtual bool connect(const std::string& host, std::uint16_t port) = 0;
  // Queues bytes for the relay; dropped when not connected.
  virtual void send(Channel channel, std::span<const std::uint8_t> bytes) = 0;
  // Appends what happened since the last poll. `now` is the caller's clock in seconds.
  virtual void poll(double now, std::vector<TransportEvent>& out) = 0;
  // Closes politely; no events follow.
  virtual void disconnect() = 0;
};

}  // namespace qb::platform
