/*
 * Keeps a relay's peers, rooms and retained objects, and turns client packets into replies and
 * messages for the other members of a room. The host reports connections, disconnections and
 * packets, and tick supplies the clock that the timeouts and limits compare against. on_packet
 * checks size, handshake and channel before it dispatches to the handle overload for the message.
 * Creates and joins that need the optional directory wait under a ticket until on_directory_reply
 * finishes them. Handlers can close the peer they were given, which destroys it, so callers return
 * without touching it again.
 */
#include "relay/core/RelayCore.h"

#include <algorithm>
#include <cassert>
#include <spdlog/spdlog.h>

#include "relay/protocol/Codec.h"
#include "relay/protocol/Text.h"

namespace qb::relay {

// Used twice, for the connection and for its address. Joining is locked while locked_until is
// later than the clock.
struct RelayCore::FailureRecord {
  std::deque<double> times;  // failed joins within the window, oldest first
  double locked_until = -1.0;
};

// Outlives its connections, so reconnecting does not wipe the failures counted against an address;
// tick removes it once nothing in it matters any more.
struct RelayCore::AddressRecord {
  FailureRecord failures;
  std::size_t users = 0;           // connected peers from the address
  double next_limit_log = -1.0;    // the per-address cap is logged at most every few seconds
};

// A create or join waiting for the directory.
struct RelayCore::Pending {
  // Kept as an id and not a pointer, because the peer may disconnect before the directory answers.
  PeerId peer = 0;
  bool create = false;
  CreateRoom options;  // create: the request; join: only the name
};

struct RelayCore::Peer {
  PeerId id = 0;
  // Zero means nothing is waiting. A peer has a waiting ticket or a room but not both, which the
  // create and join handlers enforce by refusing with AlreadyInRoom.
  std::uint64_t pending = 0;  // ticket of a create or join waiting for the directory
  std::string address_key;
  FailureRecord failures;  // this connection's own failed joins
  bool greeted = false;
  std::string nickname = "Player";
  // Points into rooms_ without owning; leave_room clears it before the peer or an emptied room is
  // erased.
  Room* room = nullptr;
  double entered_at = 0.0;  // when it entered its room
  // Not reset on entering another room, so readers compare it with entered_at first.
  double sent_at = -1.0;    // when it last sent anything while in a room
  std::int32_t actor = 0;
  std::deque<double> malformed_times;
};

struct RelayCore::Room {
  struct Slot {
    std::int32_t actor;
    PeerId peer;
  };
  struct Object {
    std::int32_t owner = 0;
    std::string template_name;
    Vec3 position;
    Quat rotation;
    std::uint64_t order = 0;  // spawn order, for the replay to late joiners
  };

  std::string name;
  CreateRoom options;
  // Numbers are not reused within a room. View ids are derived from them, so a newcomer cannot
  // inherit the id range of a member who left.
  std::int32_t next_actor = 1;
  std::vector<Slot> members;  // active members, ascending actor; the first is the master client
  std::unordered_map<std::int32_t, Object> objects;
  // Needed because the object map is unordered and would otherwise lose the spawn sequence.
  std::uint64_t next_order = 0;
  // Ids of objects that belong to the scene itself and were not spawned through the relay; late
  // joiners load the scene with them, so they must be told which are gone.
  std::vector<std::int32_t> destroyed_scene_objects;

  std::int32_t master_actor() const { return members.empty() ? 0 : members.front().actor; }
};

RelayCore::RelayCore(RelayOutput& output, RelayConfig config) : output_(output), config_(std::move(config)) {}

RelayCore::~RelayCore() = default;

// ---------------------------------------------------------------- host events

void RelayCore::on_peer_connected(PeerId peer_id, std::string_view address) {
  assert(!peers_.contains(peer_id) && "peer id reused while still connected");
  auto owned = std::make_unique<Peer>();
  Peer& peer = *owned;
  peer.id = peer_id;
  // A peer without an address gets a key of its own, such as "#7" for id 7, so that such peers do
  // not share one cap and one lockout.
  if (address.empty()) {
    peer.address_key = "#";
    peer.address_key += std::to_string(peer_id);
  } else {
    peer.address_key = address;
  }
  AddressRecord& record = address_of(peer);
  // Counted before the cap check because close() takes it off again. With a cap of 4, the fifth
  // connection makes users 5 and is refused; a cap of 0 turns the check off.
  ++record.users;
  peers_.emplace(peer_id, std::move(owned));
  ++stats_.peers_connected;
  spdlog::debug("peer {} connected from {}", peer_id, address.empty() ? "?" : address);
  if (config_.max_peers_per_address > 0 && record.users > config_.max_peers_per_address) {
    ++stats_.address_limited;
    if (now_ >= record.next_limit_log) {
      record.next_limit_log = now_ + 10.0;
      spdlog::warn("address {} is over its cap of {} connections; refusing new ones", peer.address_key,
                   config_.max_peers_per_address);
    }
    close(peer, DisconnectReason::AddressLimit);
    return;
  }
  // The timeout is added to a clock that does not go back, so the queue stays sorted by deadline
  // and tick need look only at its front.
  hello_deadlines_.emplace_back(peer_id, now_ + config_.hello_timeout);
}

void RelayCore::on_peer_disconnected(PeerId peer_id, DisconnectReason cause) {
  const auto it = peers_.find(peer_id);
  if (it == peers_.end()) return;  // already closed by the core
  if (cause == DisconnectReason::TimedOut) {
    ++stats_.timed_out;
    spdlog::debug("peer {} timed out", peer_id);
  } else {
    spdlog::debug("peer {} left ({})", peer_id, disconnect_reason_name(cause));
  }
  Peer& peer = *it->second;
  // Has to come before the erase: it uses the peer, and room members are looked up in peers_.
  leave_room(peer);
  if (auto record = addresses_.find(peer.address_key); record != addresses_.end()) --record->second->users;
  peers_.erase(it);
}

// Closing at the host's request. Unlike on_peer_disconnected it also tells the output to
// disconnect, since the connection is still up.
void RelayCore::drop_peer(PeerId peer_id, DisconnectReason reason) {
  const auto it = peers_.find(peer_id);
  if (it == peers_.end()) return;
  spdlog::info("peer {}: closed ({})", peer_id, disconnect_reason_name(reason));
  close(*it->second, reason);
}

void RelayCore::on_packet(PeerId peer_id, Channel channel, std::span<const std::uint8_t> bytes) {
  const auto it = peers_.find(peer_id);
  if (it == peers_.end()) return;
  Peer& peer = *it->second;
  ++stats_.packets_received;
  if (peer.room) {
    ++stats_.room_packets;
    if (now_ - peer.entered_at >= config_.settle_seconds) ++stats_.settled_packets;
    peer.sent_at = now_;
  }

  // Checked before decoding, so an oversized packet costs no parsing. count_malformed may close
  // the peer, hence the immediate return.
  if (bytes.size() > max_message_bytes(channel)) {
    ++stats_.oversized;
    count_malformed(peer);
    return;
  }
  Decoded<ClientMessage> decoded = decode_client_message(bytes);
  // Until it is greeted, a peer may send one thing: a valid Hello on the reliable channel.
  // Anything else that passes the size check is refused and ends the connection at once, without
  // the tolerance given to greeted peers.
  if (!peer.greeted) {
    if (decoded && std::holds_alternative<Hello>(*decoded.value) && channel == Channel::Reliable) {
      handle_hello(peer, std::get<Hello>(*decoded.value));
    } else {
      refuse(peer, Code::HelloRequired);
    }
    return;
  }
  // A well-formed message on the wrong channel counts as malformed too, so the handlers can rely
  // on the delivery guarantees of their message's channel.
  if (!decoded || channel_of(*decoded.value) != channel) {
    spdlog::trace("peer {}: dropped packet ({})", peer.id,
                  decoded ? "wrong channel" : decode_error_name(decoded.error));
    count_malformed(peer);
    return;
  }
  // The handler may have destroyed `peer` by the time this returns, so nothing may use it
  // afterwards.
  std::visit([&](const auto& message) { handle(peer, message); }, *decoded.value);
}

void RelayCore::tick(double now_seconds) {
  // An earlier time is ignored; a clock running backwards would upset the order of the deadline
  // and failure queues.
  if (now_seconds > now_) now_ = now_seconds;
  while (!hello_deadlines_.empty() && hello_deadlines_.front().second <= now_) {
    const PeerId id = hello_deadlines_.front().first;
    hello_deadlines_.pop_front();
    // Entries of peers that have greeted or left stay queued until their deadline and are then
    // simply discarded.
    const auto it = peers_.find(id);
    if (it != peers_.end() && !it->second->greeted) {
      spdlog::debug("peer {}: no Hello in time", id);
      close(*it->second, DisconnectReason::HandshakeTimeout);
    }
  }
  if (now_ >= next_sweep_) {
    next_sweep_ = now_ + config_.failed_join_window;
    std::erase_if(addresses_, [&](const auto& entry) {
      const AddressRecord& record = *entry.second;
      const FailureRecord& failures = record.failures;
      const bool recent = !failures.times.empty() && failures.times.back() > now_ - config_.failed_join_window;
      // An address is forgotten only when it has no connections, no failure within the window and
      // no running lock. Dropping it sooner would let a client lift its lock by disconnecting.
      return record.users == 0 && !recent && failures.locked_until <= now_;
    });
  }
}

void RelayCore::shutdown() {
  // The ids are copied because close() erases from the map being walked. Sorting gives a fixed
  // closing order, and each id is looked up again before use.
  std::vector<PeerId> ids;
  ids.reserve(peers_.size());
  for (const auto& entry : peers_) ids.push_back(entry.first);
  std::sort(ids.begin(), ids.end());
  for (const PeerId id : ids) {
    const auto it = peers_.find(id);
    if (it != peers_.end()) close(*it->second, DisconnectReason::ServerShutdown);
  }
  if (directory_) {
    for (const auto& entry : rooms_) directory_->release(entry.first);
  }
  rooms_.clear();
  pending_.clear();
  claiming_.clear();
  addresses_.clear();
  hello_deadlines_.clear();
}

// ---------------------------------------------------------------- handshake

void RelayCore::handle_hello(Peer& peer, const Hello& m) {
  if (m.app_id != config_.app_id) {
    refuse(peer, Code::WrongAppId);
    return;
  }
  if (m.protocol_version != config_.protocol_version) {
    refuse(peer, Code::WrongProtocolVersion);
    return;
  }
  // Set only after both checks pass. The Welcome carries the sanitized nickname, so the client
  // learns the name that others will see.
  peer.greeted = true;
  peer.nickname = sanitize_nickname(m.nickname);
  send(peer.id, Welcome{peer.nickname});
}

// Reached only after the greeting, so a repeated Hello is a protocol error.
void RelayCore::handle(Peer& peer, const Hello&) { count_malformed(peer); }

// Nothing is announced: present members keep the name they were sent, and later joiners receive
// the new one in JoinedRoom.
void RelayCore::handle(Peer& peer, const SetNickname& m) { peer.nickname = sanitize_nickname(m.nickname); }

void RelayCore::refuse(Peer& peer, Code code) {
  ++stats_.handshakes_refused;
  spdlog::debug("peer {}: refused ({})", peer.id, code_name(code));
  // Sent before the close, because close() destroys the peer and disconnects it.
  send(peer.id, Refused{code, std::string(code_message(code))});
  close(peer, DisconnectReason::Refused);
}

// ---------------------------------------------------------------- rooms

void RelayCore::handle(Peer& peer, const CreateRoom& m) {
  const auto fail = [&](Code code) { send(peer.id, CreateRoomFailed{code, std::string(code_message(code))}); };
  if (peer.room || peer.pending) return fail(Code::AlreadyInRoom);
  // Comes before the name is looked at, so a locked-out peer learns nothing about which rooms
  // exist.
  if (locked_out(peer)) return fail(Code::TooManyAttempts);
  // Names still being claimed count as rooms, since each may become one. With a budget of 10,
  // eight rooms and two claims already refuse the next create.
  if (busy_ || rooms_.size() + claiming_.size() >= room_budget_) {
    ++stats_.busy_refusals;
    return fail(Code::RelayBusy);
  }
  if (!valid_room_name(m.name)) return fail(Code::RoomNameInvalid);
  if (m.max_members < kMinRoomMembers || m.max_members > kMaxRoomMembers || !printable_utf8(m.lobby)) {
    return fail(Code::RoomOptionsInvalid);
  }
  // An existing name is a failed attempt too: create would otherwise probe for codes unlimited.
  if (rooms_.contains(m.name) || claiming_.contains(m.name)) {
    record_failed_join(peer);
    return fail(Code::RoomAlreadyExists);
  }
  if (directory_) {
    if (!directory_->available()) {
      ++stats_.busy_refusals;
      return fail(Code::RelayBusy);
    }
    const std::uint64_t ticket = next_ticket_++;
    auto pending = std::make_unique<Pending>();
    pending->peer = peer.id;
    pending->create = true;
    pending->options = m;
    pending_.emplace(ticket, std::move(pending));
    // Reserves the name on this relay while the directory is asked, so a second create for it
    // fails here instead of starting another claim.
    claiming_.emplace(m.name, ticket);
    // The ticket is fully recorded before the directory is called, so a reply delivered from
    // within claim() would find everything in place.
    peer.pending = ticket;
    directory_->claim(ticket, m.name);
    return;
  }
  create_room(peer, m);
}

void RelayCore::create_room(Peer& peer, const CreateRoom& m) {
  auto room = std::make_unique<Room>();
  room->name = m.name;
  room->options = m;
  // Taken before the pointer is moved into the map. The room lives on the heap, so this reference
  // and the peers' room pointers survive a rehash.
  Room& created = *room;
  rooms_.emplace(m.name, std::move(room));
  ++stats_.rooms_created;
  spdlog::debug("peer {} created room '{}'", peer.id, m.name);
  enter_room(peer, created, true);
}

void RelayCore::handle(Peer& peer, const JoinRoom& m) {
  const auto fail = [&](Code code) { send(peer.id, JoinRoomFailed{code, std::string(code_message(code))}); };
  if (peer.room || peer.pending) return fail(Code::AlreadyInRoom);
  if (locked_out(peer)) return fail(Code::TooManyAttempts);
  const auto it = rooms_.find(m.name);
  if (it != rooms_.end()) return join_existing(peer, *it->second);
  // A malformed name is not worth a question to the directory; it falls through and counts as a
  // failed join like an unknown one.
  if (directory_ && valid_room_name(m.name)) {
    if (!directory_->available()) return fail(Code::RelayBusy);
    const std::uint64_t ticket = next_ticket_++;
    auto pending = std::make_unique<Pending>();
    pending->peer = peer.id;
    pending->options.name = m.name;
    pending_.emplace(ticket, std::move(pending));
    peer.pending = ticket;
    directory_->lookup(ticket, m.name);
    return;
  }
  record_failed_join(peer);
  fail(Code::RoomNotFound);
}

void RelayCore::join_existing(Peer& peer, Room& room) {
  // A room also closes to newcomers once its actor numbers run out, even with free places, because
  // numbers are not handed out twice. Both cases count as failed joins.
  if (static_cast<int>(room.members.size()) >= room.options.max_members || room.next_actor > kMaxActorNumber) {
    record_failed_join(peer);
    send(peer.id, JoinRoomFailed{Code::RoomFull, std::string(code_message(Code::RoomFull))});
    return;
  }
  enter_room(peer, room, false);
}

// ---------------------------------------------------------------- directory

void RelayCore::set_directory(RoomDirectory* directory, std::string self_host, std::uint16_t self_port) {
  directory_ = directory;
  self_host_ = std::move(self_host);
  self_port_ = self_port;
}

std::vector<std::string> RelayCore::room_names() const {
  std::vector<std::string> names;
  names.reserve(rooms_.size());
  for (const auto& entry : rooms_) names.push_back(entry.first);
  return names;
}

void RelayCore::on_directory_reply(std::uint64_t ticket, const DirectoryReply& reply) {
  const auto it = pending_.find(ticket);
  if (it == pending_.end()) return;
  // Copied so that the entry can be erased first; `name` refers to this copy and stays valid to
  // the end of the function.
  const Pending pending = *it->second;
  pending_.erase(it);
  const std::string& name = pending.options.name;
  if (pending.create) claiming_.erase(name);

  const auto peer_it = peers_.find(pending.peer);
  Peer* peer = peer_it == peers_.end() ? nullptr : peer_it->second.get();
  // The answer is used only if the peer still waits for this very ticket.
  if (peer && peer->pending == ticket) {
    peer->pending = 0;
  } else {
    peer = nullptr;  // gone, or reconnected under the same id (never: ids are not reused)
  }
  using Kind = DirectoryReply::Kind;
  if (pending.create) {
    if (reply.kind == Kind::Claimed) {
      // The claim succeeded but its peer is gone. Without the release the directory would go on
      // listing a room that nobody created.
      if (!peer) {
        directory_->release(name);
        return;
      }
      create_room(*peer, pending.options);
      return;
    }
    if (!peer) return;
    const auto fail = [&](Code code) { send(peer->id, CreateRoomFailed{code, std::string(code_message(code))}); };
    if (reply.kind == Kind::Taken) {
      record_failed_join(*peer);
      return fail(Code::RoomAlreadyExists);
    }
    ++stats_.busy_refusals;
    return fail(Code::RelayBusy);
  }

  if (!peer) return;
  const auto fail = [&](Code code) { send(peer->id, JoinRoomFailed{code, std::string(code_message(code))}); };
  // The room may have been made here while the directory was asked.
  if (const auto room = rooms_.find(name); room != rooms_.end()) return join_existing(*peer, *room->second);
  // A directory entry naming this relay is not followed: the room was just looked up here and is
  // missing, so a redirect would send the client round in a circle. It ends as RoomNotFound.
  if (reply.kind == Kind::Found && !(reply.host == self_host_ && reply.port == self_port_)) {
    ++stats_.redirects;
    spdlog::debug("peer {}: room '{}' is on {}:{}", peer->id, name, reply.host, reply.port);
    send(peer->id, Redirect{name, reply.host, reply.port});
    return;
  }
  // Not counted as a failed join, since the outage says nothing about the name the peer gave.
  if (reply.kind == Kind::Unavailable) return fail(Code::RelayBusy);
  record_failed_join(*peer);
  fail(Code::RoomNotFound);
}

void RelayCore::handle(Peer& peer, const LeaveRoom& m) {
  if (!peer.room) return reject(peer, MessageType::LeaveRoom, Code::NotInRoom);
  // keep_inactive: the member leaves like any other (out of the member list, its objects
  // destroyed); nothing is held for a return. The flag is accepted for clients that set it.
  (void)m.keep_inactive;
  leave_room(peer);
  send(peer.id, LeftRoom{});
}

// The newcomer is added first, so the member list it receives includes itself and the first to
// enter gets actor 1 and is master. It then gets the retained state, and last the others hear of
// it. The room needs a free place, which join_existing has checked.
void RelayCore::enter_room(Peer& peer, Room& room, bool created) {
  peer.room = &room;
  peer.entered_at = now_;
  peer.actor = room.next_actor++;
  room.members.push_back({peer.actor, peer.id});  // actors only grow, so the list stays sorted

  JoinedRoom joined;
  joined.room_name = room.name;
  joined.actor = peer.actor;
  joined.master_actor = room.master_actor();
  joined.created = created;
  joined.members.reserve(room.members.size());
  for (const Room::Slot& slot : room.members) joined.members.push_back({slot.actor, peers_.at(slot.peer)->nickname});
  send(peer.id, joined);

  // Retained state follows on the same ordered channel: live objects in spawn order, then the
  // scene objects the master destroyed.
  std::vector<std::pair<std::int32_t, const Room::Object*>> objects;
  objects.reserve(room.objects.size());
  for (const auto& [view_id, object] : room.objects) objects.emplace_back(view_id, &object);
  // Sorted by spawn order because the map has none, so a late joiner sees objects appear in the
  // sequence the earlier members saw.
  std::sort(objects.begin(), objects.end(),
            [](const auto& a, const auto& b) { return a.second->order < b.second->order; });
  for (const auto& [view_id, object] : objects) {
    send(peer.id, Spawned{object->owner, view_id, object->template_name, object->position, object->rotation});
  }
  for (const std::int32_t view_id : room.destroyed_scene_objects) send(peer.id, Destroyed{view_id});

  send_to_others(room, peer.id, MemberEntered{peer.actor, peer.nickname});
}

// Does nothing for a peer outside a room, so the closing paths can call it without checking. When
// the last member leaves, the room itself is destroyed and the caller must not hold on to it.
void RelayCore::leave_room(Peer& peer) {
  Room* room = peer.room;
  if (!room) return;
  const std::int32_t actor = peer.actor;
  // Read before the member is removed, to tell afterwards whether the master changed. If members
  // 1, 2 and 3 are present and 1 leaves, 2 becomes master; if 3 leaves, no MasterSwitched is sent.
  const std::int32_t old_master = room->master_actor();
  peer.room = nullptr;
  peer.actor = 0;
  std::erase_if(room->members, [&](const Room::Slot& slot) { return slot.peer == peer.id; });

  // The leaver's objects go with it, in spawn order.
  std::vector<std::pair<std::uint64_t, std::int32_t>> owned;
  for (const auto& [view_id, object] : room->objects) {
    if (object.owner == actor) owned.emplace_back(object.order, view_id);
  }
  // The pairs start with the spawn order, so the default comparison sorts by it.
  std::sort(owned.begin(), owned.end());
  for (const auto& [order, view_id] : owned) {
    room->objects.erase(view_id);
    send_to_others(*room, peer.id, Destroyed{view_id});
  }

  if (room->members.empty()) {
    spdlog::debug("room '{}' is empty and closed", room->name);
    // Gives the name back so that it can be claimed again, here or on another relay.
    if (directory_) directory_->release(room->name);
    rooms_.erase(room->name);
    return;
  }
  send_to_others(*room, peer.id, MemberLeft{actor});
  if (room->master_actor() != old_master) send_to_others(*room, peer.id, MasterSwitched{room->master_actor()});
}

// ---------------------------------------------------------------- in-room traffic

std::int32_t RelayCore::owner_of(const Room& room, std::int32_t view_id) const {
  // Zero stands for no owner, as actor numbers start at 1. Ids below kViewIdsPerActor are scene
  // objects and follow whoever is master; above that the quotient is the actor. If the constant
  // were 1000, id 2005 would belong to actor 2.
  if (view_id <= 0) return 0;
  if (view_id < kViewIdsPerActor) return room.master_actor();
  return view_id / kViewIdsPerActor;
}

void RelayCore::handle(Peer& peer, const Rpc& m) {
  if (!peer.room) {
    ++stats_.not_in_room;
    return reject(peer, MessageType::Rpc, Code::NotInRoom);
  }
  ++stats_.rpcs_forwarded;
  // All and Others are forwarded alike: for All the sender has already run the call locally.
  send_to_others(*peer.room, peer.id, RpcEvent{peer.actor, m.view_id, m.method, m.args});
}

void RelayCore::handle(Peer& peer, const Spawn& m) {
  if (!peer.room) {
    ++stats_.not_in_room;
    return reject(peer, MessageType::Spawn, Code::NotInRoom);
  }
  Room& room = *peer.room;
  Code code = Code::Ok;
  // The first test keeps scene ids out of reach even for the master, and the second confines an
  // actor to its own range. Both are checked before the map, so a rejected spawn leaves no trace
  // in the room.
  if (m.view_id < kViewIdsPerActor || m.view_id / kViewIdsPerActor != peer.actor) {
    code = Code::ViewIdOutOfRange;
  } else if (room.objects.contains(m.view_id)) {
    code = Code::ViewIdInUse;
  } else if (room.objects.size() >= kMaxObjectsPerRoom) {
    code = Code::ObjectLimit;
  }
  if (code != Code::Ok) {
    ++stats_.spawns_rejected;
    return reject(peer, MessageType::Spawn, code);
  }
  room.objects.emplace(m.view_id,
                       Room::Object{peer.actor, m.template_name, m.position, m.rotation, room.next_order++});
  send_to_others(room, peer.id, Spawned{peer.actor, m.view_id, m.template_name, m.position, m.rotation});
}

void RelayCore::handle(Peer& peer, const Destroy& m) {
  if (!peer.room) {
    ++stats_.not_in_room;
    return reject(peer, MessageType::Destroy, Code::NotInRoom);
  }
  Room& room = *peer.room;
  // Dropped without an answer and only counted. For a scene object the owner is the current
  // master.
  if (owner_of(room, m.view_id) != peer.actor) {
    ++stats_.not_owner;
    return;
  }
  // A scene object has no entry to erase, so its id is remembered for late joiners instead. A
  // repeated destroy is ignored, and once the list is full a further one is neither stored nor
  // forwarded, so present and later members agree.
  if (m.view_id < kViewIdsPerActor) {
    auto& destroyed = room.destroyed_scene_objects;
    if (std::find(destroyed.begin(), destroyed.end(), m.view_id) != destroyed.end()) return;
    if (destroyed.size() >= kMaxDestroyedSceneObjects) return;
    destroyed.push_back(m.view_id);
  } else if (room.objects.erase(m.view_id) == 0) {
    return;  // never spawned or already gone
  }
  send_to_others(room, peer.id, Destroyed{m.view_id});
}

// Removes an object from the retained state: late joiners no longer receive it, it no longer
// counts towards kMaxObjectsPerRoom, and the owner's leaving sends no Destroyed for it.
void RelayCore::handle(Peer& peer, const Forget& m) {
  if (!peer.room) {
    ++stats_.not_in_room;
    return reject(peer, MessageType::Forget, Code::NotInRoom);
  }
  Room& room = *peer.room;
  // Scene objects are never retained, so there is nothing to forget for them.
  if (m.view_id < kViewIdsPerActor) return;
  if (owner_of(room, m.view_id) != peer.actor) {
    ++stats_.not_owner;
    return;
  }
  // Nobody is told: the other members' copies live on until they end them themselves.
  if (room.objects.erase(m.view_id) != 0) ++stats_.objects_forgotten;
}

void RelayCore::handle(Peer& peer, const Transform& m) {
  if (!peer.room) {
    ++stats_.not_in_room;
    return;  // unreliable traffic gets no answer
  }
  Room& room = *peer.room;
  // Ownership follows from the id alone, so an update that overtakes its spawn (they travel on
  // different channels) is still forwarded.
  if (owner_of(room, m.view_id) != peer.actor) {
    ++stats_.not_owner;
    return;
  }
  // Only position and rotation are retained. The scale is forwarded but not stored, so it is
  // absent from the replay to late joiners.
  if (const auto it = room.objects.find(m.view_id); it != room.objects.end()) {
    it->second.position = m.position;  // late joiners get the latest pose with the spawn
    it->second.rotation = m.rotation;
  }
  ++stats_.transforms_forwarded;
  send_to_others(room, peer.id, TransformEvent{m.view_id, m.position, m.rotation, m.scale});
}

// ---------------------------------------------------------------- limits

RelayCore::AddressRecord& RelayCore::address_of(Peer& peer) {
  // Creates the record on first use, so a caller gets a valid reference even for a new address.
  auto& record = addresses_[peer.address_key];
  if (!record) record = std::make_unique<AddressRecord>();
  return *record;
}

bool RelayCore::locked_out(Peer& peer) {
  // Either lock is enough, so one connection's failures can also block others that share its
  // address.
  if (peer.failures.locked_until > now_ || address_of(peer).failures.locked_until > now_) {
    ++stats_.rate_limited;
    return true;
  }
  return false;
}

// Adds a failure now; true when it is one more than `limit` within the window, which locks.
bool RelayCore::record_failure(FailureRecord& record, int limit) {
  // With a limit of 5, the sixth failure within the window locks. A failure exactly one window old
  // no longer counts. The list is cleared on locking, so after the lockout counting starts from
  // zero.
  record.times.push_back(now_);
  while (!record.times.empty() && record.times.front() <= now_ - config_.failed_join_window) record.times.pop_front();
  if (static_cast<int>(record.times.size()) <= limit) return false;
  record.locked_until = now_ + config_.failed_join_lockout;
  record.times.clear();
  return true;
}

void RelayCore::record_failed_join(Peer& peer) {
  ++stats_.failed_joins;
  if (record_failure(peer.failures, config_.failed_join_limit)) {
    spdlog::info("peer {}: too many failed joins, locked for {} s", peer.id, config_.failed_join_lockout);
  }
  // The same failure counts against the address as well; otherwise reconnecting would give a
  // client a fresh allowance each time.
  if (record_failure(address_of(peer).failures, config_.failed_join_address_limit)) {
    spdlog::warn("address {}: too many failed joins from its connections, locked for {} s", peer.address_key,
                 config_.failed_join_lockout);
  }
}

// Uses the same sliding window, but going over the limit closes the connection: with a limit of
// 10, the eleventh bad packet does it. `peer` may be gone on return.
void RelayCore::count_malformed(Peer& peer) {
  ++stats_.malformed;
  peer.malformed_times.push_back(now_);
  while (!peer.malformed_times.empty() && peer.malformed_times.front() <= now_ - config_.malformed_window) {
    peer.malformed_times.pop_front();
  }
  if (static_cast<int>(peer.malformed_times.size()) > config_.malformed_limit) {
    spdlog::info("peer {}: too many malformed packets, disconnected", peer.id);
    ++stats_.disconnected_for_garbage;
    close(peer, DisconnectReason::Malformed);
  }
}

void RelayCore::reject(Peer& peer, MessageType request, Code code) {
  send(peer.id, Rejected{request, code, std::string(code_message(code))});
}

void RelayCore::close(Peer& peer, DisconnectReason reason) {
  // Copied because the peer is destroyed before the output is told. By then the core holds no
  // trace of it, so a disconnect event the host reports afterwards finds no peer and is ignored.
  const PeerId id = peer.id;
  leave_room(peer);
  if (auto record = addresses_.find(peer.address_key); record != addresses_.end()) --record->second->users;
  peers_.erase(id);  // `peer` is gone from here on
  output_.disconnect(id, reason);
}

// ---------------------------------------------------------------- output

void RelayCore::send(PeerId peer, const ServerMessage& message) {
  // The scratch buffer is shared by all outgoing messages, so its bytes hold only until the next
  // message is encoded.
  scratch_.clear();
  encode(message, scratch_);
  send_encoded(peer, channel_of(message));
}

void RelayCore::send_to_others(const Room& room, PeerId except, const ServerMessage& message) {
  scratch_.clear();
  encode(message, scratch_);
  const Channel channel = channel_of(message);
  // The message is encoded once and the same bytes go to each recipient, so the cost of encoding
  // does not grow with the room.
  for (const Room::Slot& slot : room.members) {
    if (slot.peer != except) send_encoded(slot.peer, channel);
  }
}

void RelayCore::send_encoded(PeerId peer, Channel channel) {
  ++stats_.packets_sent;
  output_.send(peer, channel, scratch_);
}

// ---------------------------------------------------------------- queries

std::size_t RelayCore::member_count(Members which) const {
  std::size_t members = 0;
  for (const auto& entry : peers_) {
    const Peer& peer = *entry.second;
    if (!peer.room) continue;
    const bool settled = now_ - peer.entered_at >= config_.settle_seconds;
    // Sending means having sent since entering this room, and recently. With settle_seconds at 5,
    // a peer that entered at 10 and last sent at 12 is at time 16 both settled (6 s) and sending
    // (4 s); at 17 it no longer counts as sending.
    const bool sending = peer.sent_at >= peer.entered_at && now_ - peer.sent_at < config_.settle_seconds;
    switch (which) {
      case Members::All:
        ++members;
        break;
      case Members::Settled:
        members += settled ? 1 : 0;
        break;
      case Members::SettledSending:
        members += settled && sending ? 1 : 0;
        break;
    }
  }
  return members;
}

bool RelayCore::room_exists(std::string_view name) const { return rooms_.contains(std::string(name)); }

std::vector<Member> RelayCore::room_members(std::string_view name) const {
  std::vector<Member> out;
  const auto it = rooms_.find(std::string(name));
  if (it == rooms_.end()) return out;
  // at() relies on each listed member still being in peers_, which holds because peers leave their
  // room before they are erased.
  for (const Room::Slot& slot : it->second->members) out.push_back({slot.actor, peers_.at(slot.peer)->nickname});
  return out;
}

std::size_t RelayCore::room_object_count(std::string_view name) const {
  const auto it = rooms_.find(std::string(name));
  return it == rooms_.end() ? 0 : it->second->objects.size();
}

}  // namespace qb::relay
