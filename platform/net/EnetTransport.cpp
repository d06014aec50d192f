#include "platform/net/EnetTransport.h"

#include <enet/enet.h>

#include <algorithm>

namespace qb::platform {

namespace {
// Floor under ENet's retransmission timeout (mean round trip + 4 variances, which it never floors):
// see RelayServer.cpp; 4 x 5 ms.
constexpr enet_uint32 kMinRoundTripVarianceMs = 5;
}  // namespace

EnetTransport::EnetTransport(EnetTransportOptions options) : options_(options) {
  initialized_ = enet_initialize() == 0;
}

EnetTransport::~EnetTransport() {
  disconnect();
  if (initialized_) enet_deinitialize();
}

bool EnetTransport::connect(const std::string& host, std::uint16_t port) {
  close_host();
  if (!initialized_) return false;
  ENetAddress address{};
  if (enet_address_set_host(&address, host.c_str()) != 0) return false;
  address.port = port;
  host_ = enet_host_create(nullptr, 1, relay::kChannelCount, 0, 0);
  if (!host_) return false;
  peer_ = enet_host_connect(host_, &address, relay::kChannelCount, 0);
  if (!peer_) {
    close_host();
    return false;
  }
  // Silence is judged in poll(); ENet's own limit is a backstop behind it.
  enet_peer_timeout(peer_, 0, options_.peer_timeout_ms * 2, options_.peer_timeout_ms * 2);
  enet_host_flush(host_);
  return true;
}

void EnetTransport::send(Channel channel, std::span<const std::uint8_t> bytes) {
  if (!host_ || !connected_) return;
  const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (!packet) return;
  if (peer_->roundTripTimeVariance < kMinRoundTripVarianceMs) peer_->roundTripTimeVariance = kMinRoundTripVarianceMs;
  if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), packet) != 0) {
    enet_packet_destroy(packet);
    return;
  }
  enet_host_flush(host_);
}

void EnetTransport::poll(double, std::vector<TransportEvent>& out) {
  if (!host_) return;
  ENetEvent event;
  while (host_ && enet_host_service(host_, &event, 0) > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        connected_ = true;
        connected_at_ms_ = enet_time_get();
        out.emplace_back(TransportEvent::Type::Connected);
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        TransportEvent e(TransportEvent::Type::Packet);
        e.channel = event.channelID == 1 ? Channel::Unreliable : Channel::Reliable;
        e.data.assign(event.packet->data, event.packet->data + event.packet->dataLength);
        enet_packet_destroy(event.packet);
        if (event.channelID < relay::kChannelCount) out.push_back(std::move(e));
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        TransportEvent e(TransportEvent::Type::Disconnected);
        if (!connected_) {
          e.close = TransportClose::ConnectFailed;
        } else if (event.data != 0) {
          e.close = TransportClose::Closed;
          e.reason = static_cast<relay::DisconnectReason>(event.data);
        } else {
          e.close = TransportClose::Lost;
        }
        out.push_back(std::move(e));
        peer_ = nullptr;  // ENet has reset it
        close_host();
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  // ENet stretches its own timeout with its retransmission backoff; a relay that has sent nothing
  // (not even an acknowledgement of the pings) for the timeout is gone.
  if (host_ && peer_ && connected_) {
    const enet_uint32 now_ms = enet_time_get();
    // ENet stamps lastReceiveTime at acknowledgements only, so it is 0 until the first one.
    const enet_uint32 last = std::max(peer_->lastReceiveTime, connected_at_ms_);
    if (now_ms >= last && now_ms - last >= options_.peer_timeout_ms) {
      TransportEvent e(TransportEvent::Type::Disconnected);
      e.close = TransportClose::Lost;
      out.push_back(std::move(e));
      abandon();
    }
  }
}

void EnetTransport::disconnect() {
  if (host_ && peer_ && connected_) {
    // Tell the relay at once; the acknowledgement is not awaited.
    enet_peer_disconnect_now(peer_, 0);
    peer_ = nullptr;
  }
  close_host();
}

void EnetTransport::abandon() {
  peer_ = nullptr;
  close_host();  // enet_host_destroy resets its peers without sending anything
}

void EnetTransport::close_host() {
  if (host_) enet_host_destroy(host_);
  host_ = nullptr;
  peer_ = nullptr;
  connected_ = false;
}

}  // namespace qb::platform
