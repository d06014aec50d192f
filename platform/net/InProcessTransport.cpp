/*
 * Carries a device's Transport calls to its link in the relay, holding the link's peer id for as
 * long as the connection lasts.
 */
#include "platform/net/InProcessTransport.h"

#include "platform/engine/Clock.h"
#include "platform/net/InProcessRelay.h"

namespace qb::platform {

InProcessTransport::InProcessTransport(InProcessRelay& relay, const Clock* clock)
    : relay_(relay), clock_(clock) {}

double InProcessTransport::now(double polled) const {
  return clock_ ? clock_->now() : polled;
}

InProcessTransport::~InProcessTransport() { disconnect(); }

bool InProcessTransport::connect(const std::string&, std::uint16_t) {
  disconnect();
  last_now_ = now(last_now_);
  peer_ = relay_.open_link(last_now_);
  relay_.client_connect(peer_);
  return true;
}

void InProcessTransport::send(Channel channel, std::span<const std::uint8_t> bytes) {
  if (peer_) relay_.client_send(peer_, channel, bytes);
}

void InProcessTransport::poll(double polled, std::vector<TransportEvent>& out) {
  last_now_ = now(polled);
  if (!peer_) {
    // The relay still has to move on without a link here, for example to process this transport's
    // own leave.
    relay_.advance(last_now_);
    return;
  }
  const std::size_t first = out.size();
  relay_.client_poll(peer_, last_now_, out);
  // Only the events added by this poll count; the relay has erased the link once it delivers a
  // disconnect, so the id must go too.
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
