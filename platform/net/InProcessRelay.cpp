/*
 * Runs a RelayCore on virtual time and carries traffic between it and its clients through two
 * kinds of queue. What clients send goes through to_relay() into one time-ordered queue; advance()
 * takes out what is due, ticks the core and hands it over in process(). What the core sends comes
 * back through send() and disconnect() into the inbox of the peer's link, and client_poll()
 * empties that up to the polled time. A link has to be opened with open_link() before
 * client_connect(), and it lives until the client reads a disconnect or the relay processes its
 * leave or silence.
 */
#include "platform/net/InProcessRelay.h"

#include <algorithm>
#include <cassert>

namespace qb::platform {

InProcessRelay::InProcessRelay(InProcessRelayOptions options)
    : options_(std::move(options)),
      core_(std::make_unique<relay::RelayCore>(static_cast<relay::RelayOutput&>(*this), options_.core)),
      random_(options_.seed) {}

InProcessRelay::~InProcessRelay() = default;

// ---------------------------------------------------------------- relay side

void InProcessRelay::advance(double now) {
  while (!arrivals_.empty() && arrivals_.top().time <= now) {
    Arrival arrival = arrivals_.top();
    arrivals_.pop();
    now_ = std::max(now_, arrival.time);
    // The core is ticked to the arrival's own time before it sees the arrival, so a long gap
    // between polls does not make it handle old traffic at the new time.
    if (running_) core_->tick(now_);
    process(arrival);
  }
  now_ = std::max(now_, now);
  if (running_) core_->tick(now_);
}

void InProcessRelay::process(Arrival& arrival) {
  Link* l = link(arrival.peer);
  if (!l) return;
  switch (arrival.kind) {
    case ToRelay::Connect:
      if (!running_) {
        // Nobody answers: the client gives up after its connect timeout, counted from its send.
        TransportEvent failed(TransportEvent::Type::Disconnected);
        failed.close = TransportClose::ConnectFailed;
        // The one-way delay is taken off again to get the send time: with a delay of 0.1 and a
        // timeout of 5, a connect sent at 2.0 arrives at 2.1 and fails at 7.0.
        to_client(arrival.peer, arrival.time - options_.one_way_delay + options_.connect_timeout, std::move(failed));
        return;
      }
      l->relay_knows = true;
      core_->on_peer_connected(arrival.peer);
      to_client(arrival.peer, now_ + options_.one_way_delay, TransportEvent(TransportEvent::Type::Connected));
      return;
    case ToRelay::Packet:
      if (running_ && l->relay_knows) core_->on_packet(arrival.peer, arrival.channel, arrival.data);
      return;
    case ToRelay::Leave:
    case ToRelay::Silence:
      if (running_ && l->relay_knows) {
        l->relay_knows = false;
        core_->on_peer_disconnected(arrival.peer, arrival.kind == ToRelay::Silence ? relay::DisconnectReason::TimedOut
                                                                                   : relay::DisconnectReason::None);
      }
      links_.erase(arrival.peer);  // the client is gone already
      return;
  }
}

void InProcessRelay::stop(bool graceful) {
  if (!running_) return;
  if (graceful) {
    core_->shutdown();  // each known peer is told, through disconnect()
  } else {
    for (auto& [peer, l] : links_) {
      if (!l.relay_knows || l.killed) continue;
      TransportEvent lost(TransportEvent::Type::Disconnected);
      lost.close = TransportClose::Lost;
      to_client(peer, std::max(now_, l.client_now) + options_.peer_timeout, std::move(lost));
    }
  }
  // Packets still on their way from the old peers are dropped in process() because of this flag,
  // even if start() runs before they arrive; the new core never heard of them.
  for (auto& entry : links_) entry.second.relay_knows = false;
  running_ = false;
  core_ = std::make_unique<relay::RelayCore>(static_cast<relay::RelayOutput&>(*this), options_.core);
}

void InProcessRelay::start() { running_ = true; }

void InProcessRelay::send(relay::PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
  if (lose(channel)) return;
  TransportEvent event(TransportEvent::Type::Packet);
  event.channel = channel;
  event.data.assign(bytes.begin(), bytes.end());
  to_client(peer, now_ + options_.one_way_delay, std::move(event));
}

void InProcessRelay::disconnect(relay::PeerId peer, relay::DisconnectReason reason) {
  Link* l = link(peer);
  if (!l) return;
  l->relay_knows = false;
  TransportEvent closed(TransportEvent::Type::Disconnected);
  closed.close = TransportClose::Closed;
  closed.reason = reason;
  to_client(peer, now_ + options_.one_way_delay, std::move(closed));
}

bool InProcessRelay::lose(Channel channel) {
  // Leaves before the draw, so reliable traffic and a loss of zero use up no random numbers and do
  // not shift later results.
  if (channel != Channel::Unreliable || options_.unreliable_loss <= 0.0) return false;
  const bool lost = std::uniform_real_distribution<double>(0.0, 1.0)(random_) < options_.unreliable_loss;
  if (lost) ++unreliable_dropped_;
  return lost;
}

// ---------------------------------------------------------------- links

InProcessRelay::Link* InProcessRelay::link(relay::PeerId peer) {
  const auto it = links_.find(peer);
  return it == links_.end() ? nullptr : &it->second;
}

relay::PeerId InProcessRelay::open_link(double client_now) {
  const relay::PeerId peer = next_peer_++;
  Link l;
  l.client_now = std::max(client_now, now_);
  links_.emplace(peer, std::move(l));
  return peer;
}

void InProcessRelay::to_relay(relay::PeerId peer, ToRelay kind, double time, Channel channel,
                              std::span<const std::uint8_t> bytes) {
  Link* l = link(peer);
  if (!l) return;
  // A link's arrival times never fall, even when set_delay() lowers the delay: with 0.2 a packet
  // sent at 1.0 arrives at 1.2, and one sent at 1.1 with 0.05 is moved from 1.15 to 1.2. The order
  // number then settles the tie in favour of the first.
  time = std::max(time, l->last_to_relay);
  l->last_to_relay = time;
  arrivals_.push(Arrival{time, next_order_++, kind, peer, channel, {bytes.begin(), bytes.end()}});
}

void InProcessRelay::to_client(relay::PeerId peer, double time, TransportEvent event) {
  Link* l = link(peer);
  if (!l || l->killed) return;
  time = std::max(time, l->last_to_client);
  l->last_to_client = time;
  l->inbox.push_back({time, std::move(event)});
}

void InProcessRelay::client_connect(relay::PeerId peer) {
  Link* l = link(peer);
  assert(l && "connect on a closed link");
  to_relay(peer, ToRelay::Connect, l->client_now + options_.one_way_delay);
}

void InProcessRelay::client_send(relay::PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
  Link* l = link(peer);
  // lose() comes last, so a packet that could not be sent anyway costs no draw and is not counted
  // as dropped.
  if (!l || !l->open || l->killed || lose(channel)) return;
  to_relay(peer, ToRelay::Packet, l->client_now + options_.one_way_delay, channel, bytes);
}

void InProcessRelay::client_disconnect(relay::PeerId peer) {
  Link* l = link(peer);
  if (!l) return;
  l->killed = true;  // no more deliveries to a client that has hung up
  l->inbox.clear();
  // The link stays in the map, marked killed, until this arrives, so process() can still tell the
  // core.
  to_relay(peer, ToRelay::Leave, l->client_now + options_.one_way_delay);
}

void InProcessRelay::client_kill(relay::PeerId peer) {
  Link* l = link(peer);
  if (!l) return;
  l->killed = true;
  l->inbox.clear();
  to_relay(peer, ToRelay::Silence, l->client_now + options_.peer_timeout);
}

void InProcessRelay::client_poll(relay::PeerId peer, double now, std::vector<TransportEvent>& out) {
  if (Link* l = link(peer)) l->client_now = std::max(l->client_now, now);
  advance(now);
  // Looked up again, since advance() can erase links.
  Link* l = link(peer);
  if (!l) return;
  while (!l->inbox.empty() && l->inbox.front().time <= now) {
    TransportEvent event = std::move(l->inbox.front().event);
    l->inbox.pop_front();
    if (event.type == TransportEvent::Type::Connected) l->open = true;
    const bool ended = event.type == TransportEvent::Type::Disconnected;
    out.push_back(std::move(event));
    if (ended) {
      links_.erase(peer);  // the relay has already forgotten this peer
      return;
    }
  }
}

}  // namespace qb::platform
