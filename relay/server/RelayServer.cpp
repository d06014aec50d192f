#include "relay/server/RelayServer.h"

#include <enet/enet.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>

namespace qb::relay {

namespace {

long long steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// ENet retransmits a reliable packet after its mean round trip plus four variances, with no floor:
// on loopback or a LAN that is one or two milliseconds, so any scheduling hiccup resends everything
// in flight, and under load the resends feed on themselves. A floor of 4 x 5 ms keeps spurious
// resends away (TCP keeps one of 200 ms); over the internet round trips are longer anyway.
constexpr enet_uint32 kMinRoundTripVarianceMs = 5;

PeerId id_of(const ENetPeer* peer) { return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data)); }

}  // namespace

// Sends the core's output through ENet. Peers are known by the id stored in their data pointer.
class RelayServer::Output : public RelayOutput {
 public:
  void send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override {
    const auto it = peers.find(peer);
    if (it == peers.end()) return;
    const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet) return;
    ENetPeer* peer_handle = it->second;
    peer_handle->roundTripTimeVariance = std::max(peer_handle->roundTripTimeVariance, kMinRoundTripVarianceMs);
    if (enet_peer_send(peer_handle, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
  }

  void disconnect(PeerId peer, DisconnectReason reason) override {
    const auto it = peers.find(peer);
    if (it == peers.end()) return;
    enet_peer_disconnect_later(it->second, static_cast<enet_uint32>(reason));
    peers.erase(it);
  }

  std::unordered_map<PeerId, ENetPeer*> peers;
};

RelayServer::RelayServer(RelayServerOptions options)
    : options_(std::move(options)),
      output_(std::make_unique<Output>()),
      core_(std::make_unique<RelayCore>(*output_, options_.core)),
      start_ns_(steady_ns()) {}

RelayServer::~RelayServer() { stop(0); }

bool RelayServer::start(std::string& error) {
  if (host_) return true;
  if (options_.max_peers < 1 || options_.max_peers > ENET_PROTOCOL_MAXIMUM_PEER_ID) {
    error = "max peers must be in [1, 4095]";
    return false;
  }
  if (enet_initialize() != 0) {
    error = "ENet failed to initialise";
    return false;
  }
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, options_.bind.c_str()) != 0) {
    enet_deinitialize();
    error = "bad bind address '" + options_.bind + "'";
    return false;
  }
  address.port = options_.port;
  host_ = enet_host_create(&address, options_.max_peers, kChannelCount, 0, 0);
  if (!host_) {
    enet_deinitialize();
    error = "cannot listen on " + options_.bind + ":" + std::to_string(options_.port) + " (port in use?)";
    return false;
  }
  return true;
}

std::uint16_t RelayServer::port() const {
  if (!host_) return 0;
  ENetAddress bound{};
  if (enet_socket_get_address(host_->socket, &bound) != 0) return host_->address.port;
  return bound.port;
}

double RelayServer::now() const { return static_cast<double>(steady_ns() - start_ns_) * 1e-9; }

void RelayServer::service(std::uint32_t timeout_ms) {
  if (!host_) return;
  // Bounded so that a flood cannot starve the timers.
  constexpr int kMaxEventsPerService = 8192;
  constexpr int kEventsPerFlush = 32;
  ENetEvent event;
  core_->tick(now());
  int handled = 0;
  long long busy_since = 0;
  for (; handled < kMaxEventsPerService; ++handled) {
    // Only the first call may wait; the rest drain what has arrived.
    if (enet_host_service(host_, &event, handled == 0 ? timeout_ms : 0) <= 0) break;
    if (handled == 0) {
      busy_since = steady_ns();
      core_->tick(now());
    }
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        const PeerId id = next_peer_id_++;
        event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        enet_peer_timeout(event.peer, 0, options_.peer_timeout_ms, options_.peer_timeout_ms);
        output_->peers.emplace(id, event.peer);
        char ip[64] = {};
        enet_address_get_host_ip(&event.peer->address, ip, sizeof ip);
        core_->on_peer_connected(id, ip);
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        const PeerId id = id_of(event.peer);
        if (event.channelID < kChannelCount && output_->peers.contains(id)) {
          core_->on_packet(id, static_cast<Channel>(event.channelID),
                           std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength));
        }
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const PeerId id = id_of(event.peer);
        if (output_->peers.erase(id) > 0) core_->on_peer_disconnected(id);
        event.peer->data = nullptr;
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    // While a burst is drained, ENet sends nothing: push the replies out every few events so that
    // the first messages of a burst do not wait for the last.
    if ((handled + 1) % kEventsPerFlush == 0) enet_host_flush(host_);
  }
  // What the handlers queued goes out with the next service call's first pass (or the last call
  // above, which found nothing more to dispatch).
  if (handled > 0 && options_.batch_us > 0) {
    const long long until = busy_since + static_cast<long long>(options_.batch_us) * 1000;
    const long long rest = until - steady_ns();
    if (rest > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(rest));
  }
}

void RelayServer::stop(std::uint32_t linger_ms) {
  if (!host_) return;
  core_->shutdown();
  const long long deadline = steady_ns() + static_cast<long long>(linger_ms) * 1000000;
  ENetEvent event;
  while (host_->connectedPeers > 0 && steady_ns() < deadline) {
    if (enet_host_service(host_, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
      enet_packet_destroy(event.packet);
    }
  }
  enet_host_flush(host_);
  enet_host_destroy(host_);
  host_ = nullptr;
  output_->peers.clear();
  enet_deinitialize();
}

const RelayCore& RelayServer::core() const { return *core_; }

std::size_t RelayServer::connected_peers() const { return host_ ? host_->connectedPeers : 0; }

}  // namespace qb::relay
