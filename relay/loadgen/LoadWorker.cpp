/*
 * Plays pairs of clients against relays, or against an echo server, and measures delivery, latency
 * and losses. run() is one thread's loop: it opens rooms, sends what is due, then lets ENet
 * deliver events, which handle_receive() and on_disconnect() turn into room state changes. A room
 * owns two neighbouring entries of clients_, the creator at an even index and the joiner after it,
 * so flipping the lowest index bit finds the partner. Workers share the target list and the clock,
 * whose abort flag ends their loops; finish() adds the delivery totals last.
 */
#include "relay/loadgen/LoadWorker.h"

#include <enet/enet.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "relay/protocol/Codec.h"
#include "relay/protocol/Limits.h"

namespace qb::relay {

// Monotonic, so a change of the wall clock cannot distort a latency or a deadline. The zero point
// is arbitrary: values are good for differences, not as dates.
long long steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Searches and appends under one lock, so two workers redirected to the same new relay get the
// same index. The match is textual: a relay reached by address and by name counts as two targets.
int LoadTargets::index_of(const std::string& host, std::uint16_t port) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (targets_[i].host == host && targets_[i].port == port) return static_cast<int>(i);
  }
  targets_.push_back({host, port, 0});
  return static_cast<int>(targets_.size() - 1);
}

std::size_t LoadTargets::size() const {
  std::lock_guard lock(mutex_);
  return targets_.size();
}

// Returns a copy, because index_of() on another thread may grow the list once the lock is
// released. An index out of range throws.
LoadTarget LoadTargets::at(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return targets_.at(index);
}

// A counter added to ShardResult needs a line here too, or merged totals miss it. The counters of
// `other` keep their values and only its latencies are emptied, so merging it twice would count it
// twice.
void ShardResult::add(ShardResult&& other) {
  rooms += other.rooms;
  admitted += other.admitted;
  refused += other.refused;
  failed += other.failed;
  disconnected += other.disconnected;
  redirects += other.redirects;
  sent += other.sent;
  received += other.received;
  out_of_order += other.out_of_order;
  latencies_us.insert(latencies_us.end(), other.latencies_us.begin(), other.latencies_us.end());
  other.latencies_us.clear();
}

struct LoadWorker::Client {
  // A relay client passes through these in order, and a redirect takes it back to Connecting. An
  // echo client goes from Greeting straight to InRoom.
  enum class Phase : std::uint8_t { Idle, Connecting, Greeting, Lobby, Joining, InRoom };
  ENetPeer* peer = nullptr;
  std::size_t room = 0;  // index into rooms_
  bool creator = false;  // creates the room; the other client joins it
  Phase phase = Phase::Idle;
  int target = 0;  // the relay this client is connected to
  int redirects = 0;
  bool ready = false;
  bool lost = false;  // its connection went while the room was in use
  // Numbering starts at zero, so this is also the count of RPCs sent so far, which finish() relies
  // on.
  std::int32_t next_seq = 0;
  // One above the highest number received; an arrival below it is late or a duplicate.
  std::int32_t expected_seq = 0;
  std::int32_t received = 0;
  std::uint64_t out_of_order = 0;
  long long next_send_ns = 0;
};

struct LoadWorker::Room {
  // Waiting becomes Opening, which settles as Ready, Refused or Failed. Only a Ready room can go
  // on to Killed or Stalled.
  enum class State : std::uint8_t { Waiting, Opening, Ready, Refused, Failed, Killed, Stalled };
  State state = State::Waiting;
  int index = 0;  // global room index
  int shard = 0;  // the relay that holds it (where its creator connects)
  long long deadline_ns = 0;
  bool kill_planned = false;
  bool stall = false;     // its joiner stalls
  long long kill_ns = 0;  // when the joiner vanishes (planned), or vanished
  bool noticed = false;   // the creator was told its partner left
};

namespace {

std::string room_name(int room) {
  return "LG" + std::to_string(room);
}

// The timestamp travels as two int32 arguments (high and low halves of the nanoseconds).
std::vector<RpcArg> stamp_args(std::int32_t seq, long long now_ns) {
  // 5,000,000,000 ns travels as high 1 and low 705,032,704. A low half of 2^31 or more travels as
  // a negative number.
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
  // Each half passes through uint32 before it is widened: a negative low half extended directly
  // would set the upper 32 bits and wipe out the high half.
  sent_ns = static_cast<long long>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*hi)) << 32) |
                                   static_cast<std::uint32_t>(*lo));
  return true;
}

// Room i of `total` is one of the `kills` spread evenly over all rooms.
bool planned_kill(int index, int total, int kills) {
  // A room is chosen when the running quota index * kills / total steps up after it. With 10 rooms
  // and 3 kills the quota steps at rooms 3, 6 and 9. The products are taken in 64 bits so large
  // runs do not overflow.
  if (kills <= 0 || total <= 0) return false;
  const auto k = static_cast<long long>(kills);
  return (static_cast<long long>(index) * k) / total != (static_cast<long long>(index + 1) * k) / total;
}

}  // namespace

// first_room and rooms delimit this worker's slice of the global room indices; total_rooms covers
// the whole run. Kills, stalls and lobbies are picked by global index, so workers agree on them
// without talking to each other.
LoadWorker::LoadWorker(const LoadPlan& plan, LoadTargets& targets, LoadClock& clock, int first_room,
                       int rooms, int total_rooms, std::string source, std::uint64_t seed)
    : plan_(plan),
      targets_(targets),
      clock_(clock),
      first_room_(first_room),
      rooms_count_(rooms),
      total_rooms_(total_rooms),
      source_(std::move(source)),
      random_(seed) {}

LoadWorker::~LoadWorker() {
  if (host_) enet_host_destroy(host_);
  if (stall_host_) enet_host_destroy(stall_host_);
}

long long LoadWorker::lobby_start_ns() const {
  return clock_.steady_start_ns.load() + static_cast<long long>(plan_.lobby_start * 1e9);
}

// Lobbies are the last rooms of the whole run: with 100 rooms and 20 lobbies, rooms 80 to 99.
bool LoadWorker::lobby(const Room& room) const {
  return plan_.lobbies > 0 && room.index >= total_rooms_ - plan_.lobbies;
}

// Applies f to the shard's result and, when the plan has lobbies, a second time to the lobby or
// playing totals. f must therefore bear being run twice, and must not move anything out of its
// captures.
template <typename F>
void LoadWorker::count(const Room& room, F&& f) {
  f(shard(room.shard));
  if (plan_.lobbies > 0) f(lobby(room) ? result_.lobbies : result_.playing);
}

// Grows the list on demand. The reference lasts only until a later call grows it again, so use it
// at once.
ShardResult& LoadWorker::shard(int index) {
  const auto i = static_cast<std::size_t>(index);
  if (result_.shards.size() <= i) result_.shards.resize(i + 1);
  return result_.shards[i];
}

bool LoadWorker::start() {
  const std::size_t count = static_cast<std::size_t>(rooms_count_) * 2;
  ENetAddress local{};
  if (!source_.empty() && enet_address_set_host_ip(&local, source_.c_str()) != 0) {
    error_ = "bad source address " + source_;
    return false;
  }
  local.port = 0;  // any
  // A redirected joiner holds a second slot while its first connection closes.
  const std::size_t slots = count + (plan_.join_elsewhere ? static_cast<std::size_t>(rooms_count_) : 0) + 16;
  // With join_elsewhere, 100 rooms ask for 200 + 100 + 16 = 316 slots. A null address leaves the
  // local address to the system.
  host_ = enet_host_create(source_.empty() ? nullptr : &local, slots, kChannelCount, 0, 0);
  if (!host_) {
    error_ = "cannot create an ENet host for " + std::to_string(count) + " clients" +
             (source_.empty() ? "" : " on " + source_);
    return false;
  }
  // Thousands of clients on one socket: ENet's default buffers overflow in a burst, and the drops
  // would be counted against the relay.
  const int buffer = 4 << 20;
  setsockopt(host_->socket, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  setsockopt(host_->socket, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  // The stalling rooms are the first plan_.stall of the run; this is the part of them in this
  // worker's slice. With 30 stalling, a slice of 50 rooms starting at 20 has 10. Their joiners get
  // a host of their own, so service() can stop reading for them while the other clients carry on.
  const int stalling = std::max(0, std::min(plan_.stall - first_room_, rooms_count_));
  if (stalling > 0) {
    stall_host_ = enet_host_create(source_.empty() ? nullptr : &local,
                                   static_cast<std::size_t>(stalling) * (plan_.join_elsewhere ? 2 : 1) + 16,
                                   kChannelCount, 0, 0);
    if (!stall_host_) {
      error_ = "cannot create an ENet host for the stalling clients";
      return false;
    }
  }
  // At least one, since the room index is taken modulo this number.
  const std::size_t n_targets = std::max<std::size_t>(targets_.size(), 1);
  // Must not be resized after this: ENet peers keep pointers to the clients, and partners and
  // rooms are found by their position in these vectors.
  clients_.resize(count);
  rooms_.resize(static_cast<std::size_t>(rooms_count_));
  for (std::size_t r = 0; r < rooms_.size(); ++r) {
    Room& room = rooms_[r];
    room.index = first_room_ + static_cast<int>(r);
    room.shard = static_cast<int>(static_cast<std::size_t>(room.index) % n_targets);
    room.kill_planned = planned_kill(room.index, total_rooms_, plan_.kill);
    room.stall = room.index < plan_.stall;
    if (room.kill_planned) {
      // Until the kill, its time after the steady phase starts.
      std::uniform_real_distribution<double> spread(0.0, plan_.kill_spread);
      room.kill_ns = static_cast<long long>(spread(random_) * 1e9);
    }
    for (std::size_t k = 0; k < 2; ++k) {
      Client& c = clients_[r * 2 + k];
      c.room = r;
      c.creator = k == 0;
      // With three relays and join_elsewhere, room 5 is created on relay 2 and its joiner starts
      // at relay 0, so it has to be redirected. With a single relay both land on the same one.
      c.target = c.creator || !plan_.join_elsewhere
                     ? room.shard
                     : static_cast<int>((static_cast<std::size_t>(room.shard) + 1) % n_targets);
    }
  }
  return true;
}

bool LoadWorker::connect(Client& client, int target_index) {
  const LoadTarget target = targets_.at(static_cast<std::size_t>(target_index));
  ENetAddress address{};
  // A numeric address is tried first; only a name costs a lookup, which blocks this worker's loop.
  if (enet_address_set_host_ip(&address, target.host.c_str()) != 0 &&
      enet_address_set_host(&address, target.host.c_str()) != 0) {
    return false;
  }
  address.port = target.port;
  client.target = target_index;
  ENetHost* host = rooms_[client.room].stall && !client.creator ? stall_host_ : host_;
  client.peer = enet_host_connect(host, &address, kChannelCount, 0);
  if (!client.peer) return false;
  // Events find their client through this pointer. Whoever gives up a connection early must clear
  // it, or its late events would act on the client's next one.
  client.peer->data = &client;
  client.phase = Client::Phase::Connecting;
  // A peer that leaves reliable data unacknowledged for 3 seconds is dropped, which sets how soon
  // a dead relay is noticed.
  enet_peer_timeout(client.peer, 0, 3000, 3000);
  return true;
}

void LoadWorker::open_room(Room& room) {
  // Set before connecting, because settle() ignores a room that is not Opening.
  room.state = Room::State::Opening;
  room.deadline_ns = steady_now_ns() + static_cast<long long>(plan_.room_timeout * 1e9);
  count(room, [](ShardResult& s) { ++s.rooms; });
  const std::size_t r = static_cast<std::size_t>(&room - rooms_.data());
  for (std::size_t k = 0; k < 2; ++k) {
    Client& c = clients_[r * 2 + k];
    if (!connect(c, c.target)) {
      error_ = "ENet refused a connection slot";
      clock_.abort = true;
      return;
    }
  }
}

// The first outcome wins: later calls for the same room do nothing, so rooms_settled rises once
// per room. `reason` is the key under which refusals and failures are tallied, and is not used for
// Ready. After a failure both peers are null, so callers must not send to them.
void LoadWorker::settle(Room& room, int state_value, const std::string& reason) {
  if (room.state != Room::State::Opening) return;
  const auto state = static_cast<Room::State>(state_value);
  room.state = state;
  clock_.rooms_settled.fetch_add(1);
  if (state == Room::State::Ready) {
    count(room, [](ShardResult& s) { ++s.admitted; });
    return;
  }
  count(room, [&](ShardResult& s) { ++(state == Room::State::Refused ? s.refused : s.failed); });
  ++result_.refusals[reason];
  // Both members go: a refused party is not kept waiting.
  const std::size_t r = static_cast<std::size_t>(&room - rooms_.data());
  for (std::size_t k = 0; k < 2; ++k) {
    Client& c = clients_[r * 2 + k];
    if (!c.peer) continue;
    c.peer->data = nullptr;
    enet_peer_disconnect(c.peer, 0);
    c.peer = nullptr;
  }
}

void LoadWorker::send(Client& client, std::uint8_t channel, const std::vector<std::uint8_t>& bytes) {
  // The same floor under ENet's retransmission timeout as the relay and the game client use.
  constexpr enet_uint32 kMinRoundTripVarianceMs = 5;
  if (client.peer->roundTripTimeVariance < kMinRoundTripVarianceMs)
    client.peer->roundTripTimeVariance = kMinRoundTripVarianceMs;
  ENetPacket* packet =
      enet_packet_create(bytes.data(), bytes.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
  // ENet takes the packet over only when the send succeeds; after a failure it still belongs to
  // the caller.
  if (packet && enet_peer_send(client.peer, channel, packet) != 0) enet_packet_destroy(packet);
}

// Called for each member when it learns that the other is present; the second call makes the room
// Ready. Repeated notices for one client are ignored. Without a ramp, run() sets the send times
// instead.
void LoadWorker::on_ready(Client& client, long long now) {
  if (client.ready) return;
  client.ready = true;
  Client& partner = clients_[static_cast<std::size_t>(&client - clients_.data()) ^ 1u];
  if (!partner.ready) return;
  Room& room = rooms_[client.room];
  settle(room, static_cast<int>(Room::State::Ready), "");
  if (plan_.ramp > 0.0) {
    // This room sends from now on (a lobby from its start), its two clients spread over one interval.
    const long long interval = static_cast<long long>(1e9 / plan_.rate);
    const long long start = lobby(room) ? std::max(now, lobby_start_ns()) : now;
    for (Client* c : {&client, &partner}) {
      const auto i = static_cast<std::size_t>(c - clients_.data());
      // 7919 shares no factor with 1000, so 1000 clients in a row get 1000 different offsets. At
      // 10 RPCs a second the interval is 100 ms, and client 1 starts 91.9 ms in, client 2 83.8 ms.
      c->next_send_ns = start + interval * static_cast<long long>((i * 7919) % 1000) / 1000;
    }
  }
}

// Advances the handshake or records an RPC. `data` belongs to the ENet packet and is valid only
// during the call. Branches that settle or redirect can leave client.peer null, so they return at
// once.
void LoadWorker::handle_receive(Client& client, const std::uint8_t* data, std::size_t size, long long now) {
  const std::span<const std::uint8_t> bytes(data, size);
  Client& partner = clients_[static_cast<std::size_t>(&client - clients_.data()) ^ 1u];
  Room& room = rooms_[client.room];

  std::int32_t seq = 0;
  long long sent_ns = 0;
  bool is_rpc = false;
  if (plan_.echo) {
    if (size == 1 && client.phase != Client::Phase::InRoom) {  // the echo server paired us
      client.phase = Client::Phase::InRoom;
      on_ready(client, now);
      return;
    }
    // The echo server passes on what the partner encoded, so the client-side decoder is the one
    // that fits.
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
    const auto join = [&](Client& c) {
      c.phase = Client::Phase::Joining;
      send(c, 0, encode(ClientMessage{JoinRoom{room_name(room.index)}}));
    };
    if (const auto* rpc = std::get_if<RpcEvent>(&m)) {
      is_rpc = read_stamp(rpc->args, seq, sent_ns);
    } else if (std::holds_alternative<Welcome>(m)) {
      client.phase = Client::Phase::Lobby;
      // The joiner may not ask for the room before it exists. If the creator is already in, it
      // joins here; otherwise it waits in Lobby and the creator's JoinedRoom sends it on. A
      // redirected joiner has asked before, so it joins straight away.
      if (client.creator) {
        client.phase = Client::Phase::Joining;
        send(client, 0, encode(ClientMessage{CreateRoom{room_name(room.index), false, 2, false, ""}}));
      } else if (partner.phase == Client::Phase::InRoom || client.redirects > 0) {
        join(client);
      }
      return;
    } else if (const auto* joined = std::get_if<JoinedRoom>(&m)) {
      client.phase = Client::Phase::InRoom;
      if (client.creator) {
        if (partner.peer && partner.phase == Client::Phase::Lobby) join(partner);
      } else if (joined->members.size() == 2) {
        on_ready(client, now);
      }
      return;
    } else if (std::holds_alternative<MemberEntered>(m)) {
      on_ready(client, now);
      return;
    } else if (const auto* failed = std::get_if<CreateRoomFailed>(&m)) {
      // A busy relay is a refusal, tallied under the relay's own message; other codes are
      // failures.
      const bool busy = failed->code == Code::RelayBusy;
      settle(room, static_cast<int>(busy ? Room::State::Refused : Room::State::Failed),
             busy ? failed->message : "create: " + std::string(code_name(failed->code)));
      return;
    } else if (const auto* failed_join = std::get_if<JoinRoomFailed>(&m)) {
      const bool busy = failed_join->code == Code::RelayBusy;
      settle(room, static_cast<int>(busy ? Room::State::Refused : Room::State::Failed),
             busy ? failed_join->message : "join: " + std::string(code_name(failed_join->code)));
      return;
    } else if (const auto* refused = std::get_if<Refused>(&m)) {
      settle(room, static_cast<int>(Room::State::Failed),
             "handshake: " + std::string(code_name(refused->code)));
      return;
    } else if (const auto* redirect = std::get_if<Redirect>(&m)) {
      constexpr int kMaxRedirects = 3;
      // Three redirects are followed and the fourth fails the room. A creator may not be
      // redirected at all.
      if (client.creator || ++client.redirects > kMaxRedirects) {
        settle(room, static_cast<int>(Room::State::Failed), "redirected too often");
        return;
      }
      ++shard(room.shard).redirects;
      client.peer->data = nullptr;  // its goodbye is not this client's business any more
      enet_peer_disconnect(client.peer, 0);
      client.peer = nullptr;
      if (!connect(client, targets_.index_of(redirect->host, redirect->port))) {
        settle(room, static_cast<int>(Room::State::Failed), "redirect to an unknown relay");
      }
      return;
    } else if (std::holds_alternative<MemberLeft>(m) || std::holds_alternative<MasterSwitched>(m)) {
      // A departure is expected only after kill() or stall(), which set kill_ns to the moment it
      // began. The creator's first notice gives the delay: 3,000,000,000 ns later is recorded as
      // 3000 ms.
      if (room.state == Room::State::Killed || room.state == Room::State::Stalled) {
        if (std::holds_alternative<MemberLeft>(m) && client.creator && !room.noticed) {
          room.noticed = true;
          auto& times = room.state == Room::State::Killed ? result_.leave_ms : result_.stall_close_ms;
          times.push_back(static_cast<float>(static_cast<double>(now - room.kill_ns) / 1e6));
        }
      } else {
        ++result_.unexpected;
      }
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
  ++client.received;
  // Sender and receiver live in one process and share a clock, so this is the true one-way time
  // through the server.
  const auto latency_us = static_cast<float>(static_cast<double>(now - sent_ns) / 1000.0);
  count(room, [&](ShardResult& s) { s.latencies_us.push_back(latency_us); });
  // After 6 the expected number is 7, so a 5 arriving then is out of order. A jump forward is not
  // counted here; missing RPCs show up in finish() as sent against received.
  if (seq < client.expected_seq) {
    ++client.out_of_order;
  } else {
    client.expected_seq = seq + 1;
  }
}

void LoadWorker::on_disconnect(Client& client, std::uint32_t reason_value) {
  // Cleared first, so that settle() closes only the partner's connection.
  client.peer = nullptr;
  Room& room = rooms_[client.room];
  const auto reason = static_cast<DisconnectReason>(reason_value);
  if (room.state == Room::State::Opening) {
    if (reason == DisconnectReason::RelayFull || reason == DisconnectReason::AddressLimit) {
      settle(room, static_cast<int>(Room::State::Refused), std::string(disconnect_reason_name(reason)));
    } else {
      settle(
          room, static_cast<int>(Room::State::Failed),
          reason_value == 0 ? "no answer" : "disconnected: " + std::string(disconnect_reason_name(reason)));
    }
    return;
  }
  // A killed joiner was detached from its peer, so in a Killed room this is the creator. The end
  // of a stalled room's connection is not counted as a loss.
  if (room.state != Room::State::Ready && room.state != Room::State::Killed) return;
  client.lost = true;
  count(room, [](ShardResult& s) { ++s.disconnected; });
  if (result_.first_disconnect.empty()) {
    // The relay closes with a reason; a connection that went silent ends with none.
    result_.first_disconnect = reason_value == 0 ? "relay lost: a client's connection went silent"
                                                 : "a client was disconnected by the relay (" +
                                                       std::string(disconnect_reason_name(reason)) + ")";
  }
}

void LoadWorker::send_rpc(Client& client, long long now) {
  scratch_.clear();
  // The number is used up even if ENet refuses the packet, so such an RPC counts as sent and not
  // received.
  encode(ClientMessage{Rpc{0, "T", RpcTarget::Others, stamp_args(client.next_seq++, now)}}, scratch_);
  send(client, 0, scratch_);
}

void LoadWorker::send_padded_rpc(Client& client, long long now) {
  std::vector<RpcArg> args = stamp_args(client.next_seq++, now);
  // Splits the padding into text arguments of the largest allowed size; with a limit of 1000, 2500
  // bytes would become 1000, 1000 and 500. The three stamp arguments count towards kMaxRpcArgs,
  // and padding beyond that limit is dropped.
  for (std::size_t left = plan_.stall_bytes; left > 0 && args.size() < kMaxRpcArgs;) {
    const std::size_t piece = std::min(left, kMaxRpcTextArgBytes);
    args.emplace_back(std::string(piece, 'x'));
    left -= piece;
  }
  scratch_.clear();
  encode(ClientMessage{Rpc{0, "T", RpcTarget::Others, std::move(args)}}, scratch_);
  send(client, 0, scratch_);
}

void LoadWorker::stall(long long now) {
  // From here service() skips stall_host_, so its clients neither read nor acknowledge although
  // their sockets stay open.
  stalled_ = true;
  for (Room& room : rooms_) {
    if (!room.stall || room.state != Room::State::Ready) continue;
    room.state = Room::State::Stalled;
    room.kill_ns = now;
    ++result_.stalled;
  }
}

void LoadWorker::service(int timeout_ms) {
  service_host(host_, timeout_ms);
  // No wait here, so that a pass is held up by one timeout and not two.
  if (stall_host_ && !stalled_) service_host(stall_host_, 0);
}

void LoadWorker::service_host(ENetHost* host, int timeout_ms) {
  ENetEvent event;
  // Only the first call may wait; the later ones use zero to drain what has already arrived.
  int result = enet_host_service(host, &event, static_cast<enet_uint32>(timeout_ms));
  while (result > 0) {
    // Null for a connection its client has given up. Its packets must still be destroyed.
    auto* client = static_cast<Client*>(event.peer->data);
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (client) {
          client->phase = Client::Phase::Greeting;
          if (plan_.echo) {
            // Both clients of a room send the same four bytes, by which the echo server can pair
            // them.
            const std::uint32_t key = static_cast<std::uint32_t>(rooms_[client->room].index);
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
        event.peer->data = nullptr;
        if (client) on_disconnect(*client, event.data);
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    result = enet_host_service(host, &event, 0);
  }
}

void LoadWorker::kill(Room& room, long long now) {
  // Cleared before the checks, so a room not Ready at its time is passed over for good.
  room.kill_planned = false;
  if (room.state != Room::State::Ready) return;
  Client& joiner = clients_[static_cast<std::size_t>(&room - rooms_.data()) * 2 + 1];
  if (!joiner.peer) return;
  // Forgotten locally with nothing sent: to the relay the client just stops answering, as when its
  // process is killed or its network goes.
  joiner.peer->data = nullptr;
  enet_peer_reset(joiner.peer);
  joiner.peer = nullptr;
  room.state = Room::State::Killed;
  room.kill_ns = now;
  ++result_.killed;
}

void LoadWorker::finish() {
  int reported = 0;
  for (std::size_t r = 0; r < rooms_.size(); ++r) {
    const Room& room = rooms_[r];
    if (room.state != Room::State::Ready) continue;  // refused, failed, or killed on purpose
    for (std::size_t k = 0; k < 2; ++k) {
      const Client& c = clients_[r * 2 + k];
      const Client& partner = clients_[r * 2 + (k ^ 1u)];
      // Counts one direction, from c to its partner; the inner loop covers both. A room that lost
      // a connection is still Ready, so its undelivered RPCs show in the totals.
      count(room, [&](ShardResult& s) {
        s.sent += static_cast<std::uint64_t>(c.next_seq);
        s.received += static_cast<std::uint64_t>(partner.received);
        s.out_of_order += partner.out_of_order;
      });
      // A few examples of incomplete deliveries help tell a stall from a late start.
      if (partner.received != c.next_seq && reported < 3) {
        std::fprintf(stderr, "room %d: a client sent %d RPCs, its partner got %d\n", room.index, c.next_seq,
                     partner.received);
        ++reported;
      }
    }
  }
  for (Client& c : clients_) {
    // Says goodbye without waiting for an answer, and raises no event, as the loop that would
    // handle it has ended.
    if (c.peer) enet_peer_disconnect_now(c.peer, 0);
    c.peer = nullptr;
  }
  enet_host_flush(host_);
}

void LoadWorker::run() {
  if (!start()) {
    clock_.abort = true;
    return;
  }
  const bool ramped = plan_.ramp > 0.0;
  // 20 RPCs a second give 50,000,000 ns. Both rates must be positive: the interval is what moves
  // the send times on, and at zero the sending loops would not end.
  const long long interval = static_cast<long long>(1e9 / plan_.rate);
  const long long stall_interval = static_cast<long long>(1e9 / plan_.stall_rate);
  bool sending = false;
  while (!clock_.abort) {
    const long long now = steady_now_ns();
    if (ramped) {
      // Room i opens at its own time; its traffic starts once both members are in.
      const long long open_start = clock_.open_start_ns.load();
      // At a ramp of 50 rooms a second, room 150 opens 3 seconds after open_start. The global
      // index is used, so the workers together keep to the one rate.
      while (next_open_ < rooms_.size() &&
             open_start + static_cast<long long>(static_cast<double>(rooms_[next_open_].index) * 1e9 /
                                                 plan_.ramp) <=
                 now) {
        open_room(rooms_[next_open_++]);
      }
      sending = true;
    } else if (!clock_.go) {
      // Connections are opened a few at a time: a burst of thousands of handshakes would overflow
      // the relay's socket buffer, and the synchronised retries would overflow it again.
      for (int i = 0; i < 2 && next_open_ < rooms_.size(); ++i) open_room(rooms_[next_open_++]);
    } else if (!sending) {
      sending = true;
      const long long start = clock_.send_start_ns.load();
      // Spread the clients' send times over one interval so they do not send in lockstep.
      for (std::size_t i = 0; i < clients_.size(); ++i) {
        const long long from = lobby(rooms_[clients_[i].room]) ? lobby_start_ns() : start;
        clients_[i].next_send_ns = from + interval * static_cast<long long>((i * 7919) % 1000) / 1000;
      }
    }
    // The drain time after the last send lets RPCs still on their way arrive, so they are not
    // counted as missing.
    if (clock_.go && now >= clock_.send_end_ns.load() + static_cast<long long>(plan_.drain_seconds * 1e9))
      break;

    bool sent = false;
    const long long end = clock_.send_end_ns.load();
    const long long steady = clock_.steady_start_ns.load();
    if (stall_host_ && !stalled_ && clock_.go && now >= steady + static_cast<long long>(plan_.stall_at * 1e9))
      stall(now);
    for (Room& room : rooms_) {
      // Catches rooms that got no final answer, such as a joiner still waiting in Lobby.
      if (room.state == Room::State::Opening && now >= room.deadline_ns) {
        settle(room, static_cast<int>(Room::State::Failed), "not ready in time");
      }
      if (room.kill_planned && clock_.go && now >= steady + room.kill_ns) kill(room, now);
      if (room.state == Room::State::Stalled) {
        // Only the creator sends, fast and large, to the partner that takes nothing.
        Client& c = clients_[static_cast<std::size_t>(&room - rooms_.data()) * 2];
        while (c.peer && c.next_send_ns <= now && c.next_send_ns < end) {
          send_padded_rpc(c, steady_now_ns());
          c.next_send_ns += stall_interval;
          sent = true;
        }
        continue;
      }
      // A Killed room goes on sending: its creator is still connected, and the joiner's null peer
      // skips it below.
      if (!sending || (room.state != Room::State::Ready && room.state != Room::State::Killed)) continue;
      const std::size_t r = static_cast<std::size_t>(&room - rooms_.data());
      for (std::size_t k = 0; k < 2; ++k) {
        Client& c = clients_[r * 2 + k];
        // Catches up after a slow pass, as the schedule moves by whole intervals and not from now.
        // With a 50 ms interval, a send due at 100 and the time at 210, it sends for 100, 150 and
        // 200, and the next is due at 250.
        while (c.peer && c.next_send_ns <= now && c.next_send_ns < end) {
          // Stamped with a fresh time, so the time already spent in this pass does not count as
          // latency.
          send_rpc(c, steady_now_ns());
          c.next_send_ns += interval;
          sent = true;
        }
      }
    }
    // Sends are only queued until now. Flushing before events are handled keeps that work out of
    // the measured latency.
    if (sent) enet_host_flush(host_);
    service(1);
  }
  finish();
}

}  // namespace qb::relay
