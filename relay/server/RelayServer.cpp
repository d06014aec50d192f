#include "relay/server/RelayServer.h"

#include <enet/enet.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qb::relay {

namespace {

long long steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Time the calling thread was ready to run and waited for a core (the second figure of its
// schedstat); 0 when the kernel does not keep it.
double thread_wait_seconds() {
  std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
  if (!file) return 0.0;
  unsigned long long running_ns = 0, waiting_ns = 0;
  const int read = std::fscanf(file, "%llu %llu", &running_ns, &waiting_ns);
  std::fclose(file);
  return read == 2 ? static_cast<double>(waiting_ns) * 1e-9 : 0.0;
}

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// ENet retransmits a reliable packet after its mean round trip plus four variances, with no floor:
// on loopback or a LAN that is one or two milliseconds, so any scheduling hiccup resends everything
// in flight, and under load the resends feed on themselves. A floor of 4 x 5 ms keeps spurious
// resends away (TCP keeps one of 200 ms); over the internet round trips are longer anyway.
constexpr enet_uint32 kMinRoundTripVarianceMs = 5;

// Slots past max_peers, used only to tell a connection that the relay is full.
constexpr std::size_t kRefusalSlots = 16;
constexpr long long kSweepIntervalNs = 100'000'000;

// Milliseconds from `since` to `now` on ENet's clock; 0 when `since` is later.
enet_uint32 elapsed_ms(enet_uint32 now, enet_uint32 since) { return now >= since ? now - since : 0; }

PeerId id_of(const ENetPeer* peer) { return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data)); }

// Each packet the relay sends points at its peer slot's byte counter; ENet frees a packet once it
// is sent (unreliable) or acknowledged (reliable), or when the peer is reset.
void on_packet_freed(ENetPacket* packet) {
  if (auto* queued = static_cast<std::size_t*>(packet->userData)) *queued -= packet->dataLength;
}

std::size_t set_buffer(int fd, int force_option, int option, std::size_t bytes) {
  const int wanted = static_cast<int>(std::min<std::size_t>(bytes, 1u << 30));
  // The forcing variant passes the system's cap when the process may (CAP_NET_ADMIN).
  if (setsockopt(fd, SOL_SOCKET, force_option, &wanted, sizeof wanted) != 0) {
    setsockopt(fd, SOL_SOCKET, option, &wanted, sizeof wanted);
  }
  int granted = 0;
  socklen_t length = sizeof granted;
  if (getsockopt(fd, SOL_SOCKET, option, &granted, &length) != 0) return 0;
  return static_cast<std::size_t>(granted) / 2;  // Linux reports twice what it counts as payload
}

}  // namespace

std::uint64_t udp_socket_drops(unsigned long inode) {
  if (inode == 0) return 0;
  std::FILE* file = std::fopen("/proc/net/udp", "r");
  if (!file) return 0;
  char line[512];
  std::uint64_t drops = 0;
  bool header = true;
  while (std::fgets(line, sizeof line, file)) {
    if (header) {
      header = false;
      continue;
    }
    // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ref pointer drops
    unsigned long fields_inode = 0;
    unsigned long long fields_drops = 0;
    if (std::sscanf(line, "%*s %*s %*s %*s %*s %*s %*s %*s %*s %lu %*s %*s %llu", &fields_inode, &fields_drops) ==
            2 &&
        fields_inode == inode) {
      drops = fields_drops;
      break;
    }
  }
  std::fclose(file);
  return drops;
}

// Sends the core's output through ENet. Peers are known by the id stored in their data pointer.
class RelayServer::Output : public RelayOutput {
 public:
  void send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override {
    const auto it = peers.find(peer);
    if (it == peers.end()) return;
    ENetPeer* peer_handle = it->second;
    std::size_t& queued = queued_bytes[static_cast<std::size_t>(peer_handle - host->peers)];
    if (max_queued > 0 && queued + bytes.size() > max_queued) {
      // Nothing more for a peer that does not take what it has; it is closed after this event.
      if (std::find(overflowed.begin(), overflowed.end(), peer) == overflowed.end()) overflowed.push_back(peer);
      return;
    }
    const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet) return;
    packet->freeCallback = on_packet_freed;
    packet->userData = &queued;
    queued += packet->dataLength;
    peer_handle->roundTripTimeVariance = std::max(peer_handle->roundTripTimeVariance, kMinRoundTripVarianceMs);
    if (enet_peer_send(peer_handle, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
  }

  void disconnect(PeerId peer, DisconnectReason reason) override {
    const auto it = peers.find(peer);
    if (it == peers.end()) return;
    if (reason == DisconnectReason::QueueOverflow || reason == DisconnectReason::AddressLimit) {
      // Drops what is queued for it at once: the memory comes back and nothing more is owed.
      enet_peer_disconnect(it->second, static_cast<enet_uint32>(reason));
    } else {
      enet_peer_disconnect_later(it->second, static_cast<enet_uint32>(reason));
    }
    peers.erase(it);
  }

  ENetHost* host = nullptr;
  std::size_t max_queued = 0;
  std::vector<std::size_t> queued_bytes;  // by ENet peer slot
  // By ENet peer slot, ENet's clock: when the peer was last heard of (connected, sent something, or
  // acknowledged something at the last sweep). ENet clears its own figure before it reports a
  // disconnect, so a goodbye is told from a timeout by this one.
  std::vector<enet_uint32> heard_at;
  std::vector<PeerId> overflowed;
  std::unordered_map<PeerId, ENetPeer*> peers;
};

RelayServer::RelayServer(RelayServerOptions options)
    : options_(std::move(options)),
      output_(std::make_unique<Output>()),
      core_(std::make_unique<RelayCore>(*output_, options_.core)),
      monitor_(options_.load),
      start_ns_(steady_ns()) {}

RelayServer::~RelayServer() { stop(0); }

bool RelayServer::start(std::string& error) {
  if (host_) return true;
  if (options_.max_peers < 1 || options_.max_peers > ENET_PROTOCOL_MAXIMUM_PEER_ID - kRefusalSlots) {
    error = "max peers must be in [1, " + std::to_string(ENET_PROTOCOL_MAXIMUM_PEER_ID - kRefusalSlots) + "]";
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
  host_ = enet_host_create(&address, options_.max_peers + kRefusalSlots, kChannelCount, 0, 0);
  if (!host_) {
    enet_deinitialize();
    error = "cannot listen on " + options_.bind + ":" + std::to_string(options_.port) + " (port in use?)";
    return false;
  }
  if (options_.socket_buffer_bytes > 0) {
    socket_buffer_bytes_ = set_buffer(host_->socket, SO_RCVBUFFORCE, SO_RCVBUF, options_.socket_buffer_bytes);
    set_buffer(host_->socket, SO_SNDBUFFORCE, SO_SNDBUF, options_.socket_buffer_bytes);
    if (socket_buffer_bytes_ < options_.socket_buffer_bytes) {
      spdlog::warn("socket receive buffer: asked for {} KiB, the system granted {} KiB (net.core.rmem_max)",
                   options_.socket_buffer_bytes / 1024, socket_buffer_bytes_ / 1024);
    }
  }
  struct stat info {};
  if (fstat(host_->socket, &info) == 0) socket_inode_ = static_cast<unsigned long>(info.st_ino);
  output_->host = host_;
  output_->max_queued = options_.max_queued_bytes;
  output_->queued_bytes.assign(host_->peerCount, 0);
  output_->heard_at.assign(host_->peerCount, 0);
  return true;
}

std::uint16_t RelayServer::port() const {
  if (!host_) return 0;
  ENetAddress bound{};
  if (enet_socket_get_address(host_->socket, &bound) != 0) return host_->address.port;
  return bound.port;
}

double RelayServer::now() const { return static_cast<double>(steady_ns() - start_ns_) * 1e-9; }

void RelayServer::on_connect(ENetPeer* peer) {
  char ip[64] = {};
  enet_address_get_host_ip(&peer->address, ip, sizeof ip);
  if (output_->peers.size() >= options_.max_peers) {
    ++refused_full_;
    if (now() >= next_full_log_) {
      next_full_log_ = now() + 10.0;
      spdlog::warn("all {} connection slots are taken: refusing connections (latest from {})", options_.max_peers, ip);
    }
    peer->data = nullptr;
    enet_peer_disconnect_now(peer, static_cast<enet_uint32>(DisconnectReason::RelayFull));
    return;
  }
  const PeerId id = next_peer_id_++;
  peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
  // Silence is judged by drop_silent_peers(); ENet's own limit is only a backstop behind it.
  const std::uint32_t backstop = options_.peer_timeout_ms * 2;
  enet_peer_timeout(peer, 0, backstop, backstop);
  output_->peers.emplace(id, peer);
  output_->heard_at[static_cast<std::size_t>(peer - host_->peers)] = enet_time_get();
  core_->on_peer_connected(id, ip);
}

void RelayServer::set_directory(RoomDirectory* directory, const std::string& host, std::uint16_t port) {
  directory_ = directory;
  core_->set_directory(directory, host, port);
}

void RelayServer::take_directory_replies() {
  directory_replies_.clear();
  directory_->poll(directory_replies_);
  for (const auto& [ticket, reply] : directory_replies_) core_->on_directory_reply(ticket, reply);
  if (!output_->overflowed.empty()) drop_overflowed_peers();
}

void RelayServer::service(std::uint32_t timeout_ms) {
  if (!host_) return;
  if (directory_) take_directory_replies();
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
      case ENET_EVENT_TYPE_CONNECT:
        on_connect(event.peer);
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        const PeerId id = id_of(event.peer);
        output_->heard_at[static_cast<std::size_t>(event.peer - host_->peers)] = host_->serviceTime;
        if (event.channelID < kChannelCount && output_->peers.contains(id)) {
          core_->on_packet(id, static_cast<Channel>(event.channelID),
                           std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength));
        }
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const PeerId id = id_of(event.peer);
        if (output_->peers.erase(id) > 0) {
          // ENet reports a peer it gave up on like one that said goodbye; the silence tells them apart.
          const bool silent =
              elapsed_ms(host_->serviceTime,
                         output_->heard_at[static_cast<std::size_t>(event.peer - host_->peers)]) >=
              options_.peer_timeout_ms;
          core_->on_peer_disconnected(id, silent ? DisconnectReason::TimedOut : DisconnectReason::None);
        }
        event.peer->data = nullptr;
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    if (!output_->overflowed.empty()) drop_overflowed_peers();
    // While a burst is drained, ENet sends nothing: push the replies out every few events so that
    // the first messages of a burst do not wait for the last.
    if ((handled + 1) % kEventsPerFlush == 0) enet_host_flush(host_);
  }
  if (directory_) take_directory_replies();
  const long long end = steady_ns();
  if (handled > 0) longest_pass_ms_ = std::max(longest_pass_ms_, static_cast<double>(end - busy_since) * 1e-6);
  if (end >= next_sweep_ns_) {
    next_sweep_ns_ = end + kSweepIntervalNs;
    drop_silent_peers();
  }
  if (end >= next_load_ns_) {
    next_load_ns_ = end + static_cast<long long>(options_.load.window_seconds * 1e9);
    watch_load(longest_pass_ms_);
    longest_pass_ms_ = 0.0;
  }
  // What the handlers queued goes out with the next service call's first pass (or the last call
  // above, which found nothing more to dispatch).
  if (handled > 0 && options_.batch_us > 0) {
    const long long until = busy_since + static_cast<long long>(options_.batch_us) * 1000;
    const long long rest = until - steady_ns();
    if (rest > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(rest));
  }
}

void RelayServer::drop_silent_peers() {
  const enet_uint32 now_ms = enet_time_get();
  std::vector<std::pair<PeerId, ENetPeer*>> silent;
  // ENet stamps lastReceiveTime at acknowledgements only; heard_at keeps the latest of it, the
  // connection and the packets received.
  const auto last_heard = [&](const ENetPeer* peer) {
    enet_uint32& heard = output_->heard_at[static_cast<std::size_t>(peer - host_->peers)];
    if (elapsed_ms(peer->lastReceiveTime, heard) > 0) heard = peer->lastReceiveTime;
    return heard;
  };
  for (const auto& [id, peer] : output_->peers) {
    if (peer->state == ENET_PEER_STATE_CONNECTED && elapsed_ms(now_ms, last_heard(peer)) >= options_.peer_timeout_ms) {
      silent.emplace_back(id, peer);
    }
  }
  for (const auto& [id, peer] : silent) {
    spdlog::info("peer {} timed out: silent for {} ms", id, elapsed_ms(now_ms, last_heard(peer)));
    output_->peers.erase(id);
    peer->data = nullptr;
    enet_peer_reset(peer);  // gone: nothing is owed to it, and its slot is free at once
    core_->on_peer_disconnected(id, DisconnectReason::TimedOut);
  }
}

void RelayServer::drop_overflowed_peers() {
  std::vector<PeerId> overflowed;
  overflowed.swap(output_->overflowed);
  for (const PeerId id : overflowed) {
    if (!output_->peers.contains(id)) continue;
    ++queue_overflows_;
    spdlog::warn("peer {}: over {} KiB of messages queued that it does not take; closing it", id,
                 options_.max_queued_bytes / 1024);
    core_->drop_peer(id, DisconnectReason::QueueOverflow);
  }
}

void RelayServer::watch_load(double pass_ms) {
  LoadSample sample;
  sample.now = now();
  sample.cpu_seconds = thread_cpu_seconds();
  sample.wait_seconds = thread_wait_seconds();
  sample.packets = core_->stats().packets_received;
  sample.socket_drops = udp_socket_drops(socket_inode_);
  sample.longest_pass_ms = pass_ms;
  sample.room_packets = core_->stats().room_packets;
  sample.settled_packets = core_->stats().settled_packets;
  sample.settled_members = core_->member_count(RelayCore::Members::SettledSending);
  const bool changed = monitor_.update(sample);
  const std::size_t budget = monitor_.room_budget();
  if (budget != core_->room_budget()) {
    // The estimate moves a little every window: logged when it starts to limit, at most every 10 s.
    const bool binding = budget <= core_->room_count();
    const bool was_binding = core_->room_budget() <= core_->room_count();
    if (binding && !was_binding && sample.now >= next_budget_log_) {
      next_budget_log_ = sample.now + 10.0;
      spdlog::warn("relay full at its measured cost: {} rooms at {:.3f}% of a core each; refusing new parties",
                   core_->room_count(), monitor_.figures().room_cost * 100.0);
    }
    core_->set_room_budget(budget);
  }
  if (!changed) return;
  const LoadFigures& f = monitor_.figures();
  if (monitor_.busy()) {
    spdlog::warn(
        "relay busy (loop at {:.0f}% of a core, {:.0f}% over the last second with waits for it, longest pass "
        "{:.1f} ms, {} "
        "datagrams dropped, {:.0f} packets/s): refusing new parties",
        f.cpu * 100.0, f.recent_demand * 100.0, f.longest_pass_ms, f.socket_drops, f.packet_rate);
  } else {
    spdlog::info("load back to normal (loop at {:.0f}% of a core): taking new parties again", f.cpu * 100.0);
  }
  core_->set_busy(monitor_.busy());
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
  enet_host_destroy(host_);  // frees every queued packet, which updates queued_bytes
  host_ = nullptr;
  output_->host = nullptr;
  output_->peers.clear();
  enet_deinitialize();
}

const RelayCore& RelayServer::core() const { return *core_; }

std::size_t RelayServer::connected_peers() const { return host_ ? host_->connectedPeers : 0; }

}  // namespace qb::relay
