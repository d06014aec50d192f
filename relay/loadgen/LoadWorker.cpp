#include "relay/loadgen/LoadWorker.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "relay/protocol/Codec.h"
#include "relay/protocol/Limits.h"

namespace qb::relay {

long long steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct LoadWorker::Client {
  enum class Phase : std::uint8_t { Connecting, Greeting, Lobby, Joining, InRoom };
  ENetPeer* peer = nullptr;
  int room = 0;           // global room index
  bool creator = false;   // creates the room; the other client joins it
  Phase phase = Phase::Connecting;
  bool partner_present = false;
  bool ready = false;
  std::int32_t next_seq = 0;
  std::int32_t expected_seq = 0;
  std::int32_t received = 0;
  long long next_send_ns = 0;
};

namespace {

std::string room_name(int room) { return "LG" + std::to_string(room); }

// The timestamp travels as two int32 arguments (high and low halves of the nanoseconds).
std::vector<RpcArg> stamp_args(std::int32_t seq, long long now_ns) {
  const auto bits = static_cast<std::uint64_t>(now_ns);
  return {seq, static_cast<std::int32_t>(bits >> 32), static_cast<std::int32_t>(bits & 0xffffffffu)};
}

bool read_stamp(const std::vector<RpcArg>& args, std::int32_t& seq, long long& sent_ns) {
  if (args.size() != 3) return false;
  const auto* s = std::get_if<std::int32_t>(&args[0]);
  const auto* hi = std::get_if<std::int32_t>(&args[1]);
  const auto* lo = std::get_if<std::int32_t>(&args[2]);
  if (!s || !hi || !lo) return false;
  seq = *s;
  sent_ns = static_cast<long long>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*hi)) << 32) |
                                   static_cast<std::uint32_t>(*lo));
  return true;
}

}  // namespace

LoadWorker::LoadWorker(const LoadPlan& plan, LoadClock& clock, int first_room, int rooms)
    : plan_(plan), clock_(clock), first_room_(first_room), rooms_(rooms) {}

LoadWorker::~LoadWorker() {
  if (host_) enet_host_destroy(host_);
}

bool LoadWorker::start() {
  const std::size_t count = static_cast<std::size_t>(rooms_) * 2;
  host_ = enet_host_create(nullptr, count, kChannelCount, 0, 0);
  if (!host_) {
    error_ = "cannot create an ENet host for " + std::to_string(count) + " clients";
    return false;
  }
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, plan_.host.c_str()) != 0) {
    error_ = "bad relay address " + plan_.host;
    return false;
  }
  address.port = plan_.port;
  address_ = address;
  clients_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    clients_[i].room = first_room_ + static_cast<int>(i / 2);
    clients_[i].creator = i % 2 == 0;
  }
  return true;
}

bool LoadWorker::connect_some(std::size_t count) {
  for (; count > 0 && next_connect_ < clients_.size(); --count) {
    Client& c = clients_[next_connect_++];
    c.peer = enet_host_connect(host_, &address_, kChannelCount, 0);
    if (!c.peer) {
      error_ = "ENet refused a connection slot";
      return false;
    }
    c.peer->data = &c;
    enet_peer_timeout(c.peer, 0, 3000, 3000);
  }
  return true;
}

void LoadWorker::send(Client& client, std::uint8_t channel, const std::vector<std::uint8_t>& bytes) {
  // The same floor under ENet's retransmission timeout as the relay and the game client use.
  constexpr enet_uint32 kMinRoundTripVarianceMs = 5;
  if (client.peer->roundTripTimeVariance < kMinRoundTripVarianceMs) client.peer->roundTripTimeVariance = kMinRoundTripVarianceMs;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (packet && enet_peer_send(client.peer, channel, packet) != 0) enet_packet_destroy(packet);
}

void LoadWorker::on_ready(Client& client) {
  if (client.ready) return;
  client.ready = true;
  Client& partner = clients_[static_cast<std::size_t>(&client - clients_.data()) ^ 1u];
  if (partner.ready) clock_.rooms_ready.fetch_add(1);
}

void LoadWorker::handle_receive(Client& client, const std::uint8_t* data, std::size_t size, long long now) {
  const std::span<const std::uint8_t> bytes(data, size);
  Client& partner = clients_[static_cast<std::size_t>(&client - clients_.data()) ^ 1u];

  std::int32_t seq = 0;
  long long sent_ns = 0;
  bool is_rpc = false;
  if (plan_.echo) {
    if (size == 1 && client.phase != Client::Phase::InRoom) {  // the echo server paired us
      client.phase = Client::Phase::InRoom;
      on_ready(client);
      return;
    }
    const auto decoded = decode_client_message(bytes);
    if (decoded && std::holds_alternative<Rpc>(*decoded.value)) {
      is_rpc = read_stamp(std::get<Rpc>(*decoded.value).args, seq, sent_ns);
    }
  } else {
    const auto decoded = decode_server_message(bytes);
    if (!decoded) {
      ++result_.unexpected;
      return;
    }
    const ServerMessage& m = *decoded.value;
    if (const auto* rpc = std::get_if<RpcEvent>(&m)) {
      is_rpc = read_stamp(rpc->args, seq, sent_ns);
    } else if (std::holds_alternative<Welcome>(m)) {
      client.phase = Client::Phase::Lobby;
      if (client.creator) {
        client.phase = Client::Phase::Joining;
        send(client, 0, encode(ClientMessage{CreateRoom{room_name(client.room), false, 2, false, ""}}));
      } else if (partner.phase == Client::Phase::InRoom) {
        client.phase = Client::Phase::Joining;
        send(client, 0, encode(ClientMessage{JoinRoom{room_name(client.room)}}));
      }
      return;
    } else if (const auto* joined = std::get_if<JoinedRoom>(&m)) {
      client.phase = Client::Phase::InRoom;
      if (client.creator) {
        if (partner.phase == Client::Phase::Lobby) {
          partner.phase = Client::Phase::Joining;
          send(partner, 0, encode(ClientMessage{JoinRoom{room_name(partner.room)}}));
        }
      } else if (joined->members.size() == 2) {
        on_ready(client);
      }
      return;
    } else if (std::holds_alternative<MemberEntered>(m)) {
      on_ready(client);
      return;
    } else {
      ++result_.unexpected;
      return;
    }
  }
  if (!is_rpc) {
    ++result_.unexpected;
    return;
  }
  ++result_.received;
  ++client.received;
  result_.latencies_us.push_back(static_cast<float>(static_cast<double>(now - sent_ns) / 1000.0));
  if (seq < client.expected_seq) {
    ++result_.out_of_order;
  } else {
    client.expected_seq = seq + 1;
  }
}

void LoadWorker::send_rpc(Client& client, long long now) {
  scratch_.clear();
  encode(ClientMessage{Rpc{0, "T", RpcTarget::Others, stamp_args(client.next_seq++, now)}}, scratch_);
  send(client, 0, scratch_);
  ++result_.sent;
}

void LoadWorker::service(int timeout_ms) {
  ENetEvent event;
  int result = enet_host_service(host_, &event, static_cast<enet_uint32>(timeout_ms));
  while (result > 0) {
    auto* client = static_cast<Client*>(event.peer->data);
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (client) {
          client->phase = Client::Phase::Greeting;
          if (plan_.echo) {
            const std::uint32_t key = static_cast<std::uint32_t>(client->room);
            std::vector<std::uint8_t> bytes(4);
            std::memcpy(bytes.data(), &key, 4);
            send(*client, 0, bytes);
          } else {
            send(*client, 0, encode(ClientMessage{Hello{plan_.app_id, kProtocolVersion, "load"}}));
          }
        }
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        if (client) handle_receive(*client, event.packet->data, event.packet->dataLength, steady_now_ns());
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (client) {
          // The relay closes with a reason; a connection that went silent ends with none.
          if (event.data == 0) {
            error_ = "relay lost: a client's connection went silent";
          } else {
            error_ = "a client was disconnected by the relay (" +
                     std::string(disconnect_reason_name(static_cast<DisconnectReason>(event.data))) + ")";
          }
          client->peer = nullptr;
        }
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    result = enet_host_service(host_, &event, 0);
  }
}

void LoadWorker::run() {
  if (!start()) {
    clock_.abort = true;
    return;
  }
  result_.latencies_us.reserve(static_cast<std::size_t>(plan_.rate * plan_.seconds) * clients_.size() + 16);
  // Setup until the main thread says go. Connections are opened a few at a time: a burst of
  // thousands of handshakes would overflow the relay's socket buffer, and the synchronised retries
  // would overflow it again.
  while (!clock_.go && !clock_.abort) {
    if (!connect_some(4)) clock_.abort = true;
    service(1);
  }
  if (clock_.abort) return;

  const long long start = clock_.send_start_ns.load();
  const long long interval = static_cast<long long>(1e9 / plan_.rate);
  const long long end = start + static_cast<long long>(plan_.seconds * 1e9);
  const long long finish = end + static_cast<long long>(plan_.drain_seconds * 1e9);
  // Spread the clients' send times over one interval so they do not send in lockstep.
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    clients_[i].next_send_ns = start + interval * static_cast<long long>((i * 7919) % 1000) / 1000;
  }
  const long long sends_per_client = static_cast<long long>(plan_.rate * plan_.seconds + 0.5);
  while (true) {
    const long long now = steady_now_ns();
    if (now >= finish || clock_.abort) break;
    bool sent = false;
    for (Client& c : clients_) {
      while (c.peer && c.next_seq < sends_per_client && c.next_send_ns <= now) {
        send_rpc(c, steady_now_ns());
        c.next_send_ns += interval;
        sent = true;
      }
    }
    if (sent) enet_host_flush(host_);
    service(1);
  }
  // A few examples of incomplete deliveries help tell a stall from a late start.
  int reported = 0;
  for (std::size_t i = 0; i < clients_.size() && reported < 3; ++i) {
    const Client& c = clients_[i];
    const Client& partner = clients_[i ^ 1u];
    if (partner.received != c.next_seq) {
      std::fprintf(stderr, "room %d: a client sent %d RPCs, its partner got %d\n", c.room, c.next_seq, partner.received);
      ++reported;
    }
  }
  for (Client& c : clients_) {
    if (c.peer) enet_peer_disconnect_now(c.peer, 0);
  }
  enet_host_flush(host_);
}

}  // namespace qb::relay
