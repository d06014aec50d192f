#include "platform/net/InProcessTransport.h"

#include "platform/net/InProcessRelay.h"

namespace qb::platform {

InProcessTransport::InProcessTransport(InProcessRelay& relay) : relay_(relay) {}

InProcessTransport::~InProcessTransport() { disconnect(); }

bool InProcessTransport::connect(const std::string&, std::uint16_t) {
  disconnect();
  peer_ = relay_.open_link(last_now_);
  relay_.client_connect(peer_);
  return true;
}

void InProcessTransport::send(Channel channel, std::span<const std::uint8_t> bytes) {
  if (peer_) relay_.client_send(peer_, channel, bytes);
}

void InProcessTransport::poll(double now, std::vector<TransportEvent>& out) {
  last_now_ = now;
  if (!peer_) {
    relay_.advance(now);
    return;
  }
  const std::size_t first = out.size();
  relay_.client_poll(peer_, now, out);
  for (std::size_t i = first; i < out.size(); ++i) {
    if (out[i].type == TransportEvent::Type::Disconnected) peer_ = 0;
  }
}

void InProcessTransport::disconnect() {
  if (!peer_) return;
  relay_.client_disconnect(peer_);
  peer_ = 0;
}

void InProcessTransport::kill() {
  if (!peer_) return;
  relay_.client_kill(peer_);
  peer_ = 0;
}

}  // namespace qb::platform
