/*
 * Drives one relay connection as a state machine: Idle, Connecting, Handshaking, Ready, then
 * Joining, InRoom and Leaving. Room requests check the state, encode a message and return without
 * waiting; poll has to be called regularly, because it reads the transport, turns packets into
 * state changes and appends the results to the caller's event list. A join can be redirected to
 * another relay, and follow_ then tracks the trip there, or back home if it fails, keeping those
 * extra connections out of the events. A connection that ends for good goes through finish, which
 * also resets the room data.
 */
#include "platform/net/RelayClient.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "relay/protocol/Codec.h"
#include "relay/protocol/Limits.h"

namespace qb::platform {

namespace {

// Merges several lambdas into one visitor for std::visit, which picks the lambda by message type.
// A message type that no lambda accepts fails to compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

relay::Vec3 to_wire(glm::vec3 v) { return {v.x, v.y, v.z}; }
relay::Quat to_wire(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::vec3 from_wire(relay::Vec3 v) { return {v.x, v.y, v.z}; }
// The glm constructor takes w first, while to_wire fills the wire struct as x, y, z, w. Mixing up
// the two orders would still compile but give wrong rotations.
glm::quat from_wire(relay::Quat q) { return glm::quat(q.w, q.x, q.y, q.z); }

// Only texts have a size limit of their own; numbers pass and an empty list is accepted. The size
// counts bytes, not characters, so ten two-byte UTF-8 letters count as 20.
bool args_within_limits(const std::vector<RpcArg>& args) {
  if (args.size() > relay::kMaxRpcArgs) return false;
  return std::all_of(args.begin(), args.end(), [](const RpcArg& arg) {
    const auto* text = std::get_if<std::string>(&arg);
    return !text || text->size() <= relay::kMaxRpcTextArgBytes;
  });
}

// False for NaN as well as for both infinities; one bad component is enough to keep the whole
// value off the wire.
bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(glm::quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

}  // namespace

std::string_view disconnect_cause_name(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::ClientRequest: return "client_request";
    case DisconnectCause::ConnectFailed: return "connect_failed";
    case DisconnectCause::ConnectTimeout: return "connect_timeout";
    case DisconnectCause::Refused: return "refused";
    case DisconnectCause::ServerShutdown: return "server_shutdown";
    case DisconnectCause::Lost: return "lost";
    case DisconnectCause::Kicked: return "kicked";
  }
  return "unknown";
}

RelayClient::RelayClient(Transport& transport, RelayClientOptions options)
    : transport_(transport), options_(options) {}

// The client only borrows the transport, which therefore has to outlive it. No Disconnected event
// comes from here.
RelayClient::~RelayClient() {
  if (state_ != State::Idle) transport_.disconnect();
}

bool RelayClient::connect(const std::string& host, std::uint16_t port, const std::string& app_id,
                          std::uint32_t protocol_version, const std::string& nickname) {
  if (state_ != State::Idle) return false;
  follow_ = Follow::None;
  // On failure the stored credentials and the Idle state stay as they were. Setting the
  // credentials after this call is early enough, because Hello is sent only when a later poll
  // reports the transport as connected.
  if (!start_connect(host, port)) return false;
  app_id_ = app_id;
  protocol_version_ = protocol_version;
  nickname_ = nickname;
  refused_code_ = relay::Code::Ok;
  refused_message_.clear();
  connect_started_ = -1.0;
  state_ = State::Connecting;
  return true;
}

// Shared by the caller's connect, the trip to another relay and the way back, so it leaves the
// credentials and follow_ alone. When the transport refuses, nothing here changes, including the
// state.
bool RelayClient::start_connect(const std::string& host, std::uint16_t port) {
  if (!transport_.connect(host, port)) {
    spdlog::warn("relay client: cannot connect to {}:{}", host, port);
    return false;
  }
  host_ = host;
  port_ = port;
  // A refusal belongs to one connection; left in place, it would be given as the reason when the
  // next one is lost.
  refused_code_ = relay::Code::Ok;
  refused_message_.clear();
  // Negative means the clock has not started: no current time is known here, so the first poll
  // while connecting sets it.
  connect_started_ = -1.0;
  state_ = State::Connecting;
  return true;
}

void RelayClient::follow_failed(DisconnectCause cause, std::vector<ClientEvent>& out) {
  // The caller learns of the failed join first, then the client returns to the relay it came from.
  // If that attempt cannot start, or fails later with BackHome set, the connection is over and the
  // caller gets a Disconnected event.
  if (follow_ == Follow::ToRoom) {
    spdlog::warn("relay client: the relay holding room '{}' at {}:{} does not answer ({})", follow_room_, host_, port_,
                 disconnect_cause_name(cause));
    out.push_back(client_event::JoinRoomFailed{relay::Code::RelayBusy, "the party's relay does not answer"});
    follow_ = Follow::BackHome;
    transport_.disconnect();
    if (start_connect(home_host_, home_port_)) return;
  }
  follow_ = Follow::None;
  finish(cause, out);
}

void RelayClient::set_nickname(const std::string& nickname) {
  nickname_ = nickname;
  // Before the connection is up, storing the name is enough, because Hello carries it.
  if (connected_and_ready()) send(relay::SetNickname{nickname});
}

bool RelayClient::create_room(const std::string& name, const RoomOptions& options) {
  if (state_ != State::Ready) return false;
  if (!send(relay::CreateRoom{name, options.visible, options.max_members, options.publish_user_ids, options.lobby})) {
    return false;
  }
  // Set only once the message has gone out; a request that was too large leaves the client Ready
  // for another try.
  state_ = State::Joining;
  return true;
}

bool RelayClient::join_room(const std::string& name) {
  if (state_ != State::Ready || !send(relay::JoinRoom{name})) return false;
  state_ = State::Joining;
  // The count starts afresh for each join the caller asks for. Joins repeated after a redirect are
  // sent directly from the Welcome handler, so they keep the running count.
  redirects_ = 0;
  return true;
}

bool RelayClient::leave_room(bool keep_inactive) {
  if (state_ != State::InRoom) return false;
  send(relay::LeaveRoom{keep_inactive});
  // The room is forgotten at once, without waiting for the relay's answer. Until LeftRoom arrives
  // the state is Leaving, in which no new room can be joined.
  clear_room();
  state_ = State::Leaving;
  return true;
}

void RelayClient::disconnect() {
  if (state_ == State::Idle) return;
  transport_.disconnect();
  clear_room();
  state_ = State::Idle;
  // There is no event list to write to here, so the event waits in pending_ and the next poll
  // delivers it, even though the client is already Idle.
  pending_.push_back(client_event::Disconnected{DisconnectCause::ClientRequest, relay::Code::Ok, {}});
}

bool RelayClient::send_rpc(std::int32_t view_id, const std::string& method, RpcTarget target,
                           std::vector<RpcArg> args) {
  if (!in_room()) return false;
  // View id 0 is accepted for an RPC, while destroy, forget and send_transform require a positive
  // id.
  if (view_id < 0 || method.empty() || method.size() > relay::kMaxMethodNameBytes || !args_within_limits(args)) {
    spdlog::warn("relay client: RPC '{}' breaks the protocol limits; not sent", method);
    return false;
  }
  return send(relay::Rpc{view_id, method, target, std::move(args)});
}

bool RelayClient::spawn(std::int32_t view_id, const std::string& template_name, glm::vec3 position,
                        glm::quat rotation) {
  if (!in_room()) return false;
  // Checked before encoding so that a bad spawn fails on this device with a warning instead of
  // reaching the relay.
  if (template_name.empty() || template_name.size() > relay::kMaxTemplateNameBytes || !finite(position) ||
      !finite(rotation)) {
    spdlog::warn("relay client: spawn of '{}' breaks the protocol limits; not sent", template_name);
    return false;
  }
  return send(relay::Spawn{view_id, template_name, to_wire(position), to_wire(rotation)});
}

bool RelayClient::destroy(std::int32_t view_id) {
  if (!in_room() || view_id <= 0) return false;
  return send(relay::Destroy{view_id});
}

bool RelayClient::forget(std::int32_t view_id) {
  if (!in_room() || view_id <= 0) return false;
  return send(relay::Forget{view_id});
}

bool RelayClient::send_transform(std::int32_t view_id, glm::vec3 position, glm::quat rotation,
                                 std::optional<glm::vec3> scale) {
  if (!in_room() || view_id <= 0) return false;
  // Dropped without a warning, unlike a bad spawn. A missing scale is valid and is sent as absent.
  if (!finite(position) || !finite(rotation) || (scale && !finite(*scale))) return false;
  relay::Transform message{view_id, to_wire(position), to_wire(rotation), std::nullopt};
  if (scale) message.scale = to_wire(*scale);
  return send(message);
}

// Ids come from this actor's own block, so two members cannot pick the same one. If a block held
// 100000 ids, actor 3 would get 300000, then 300001. An offset is not handed out twice during one
// stay in a room, and 0 means no room or a used-up block.
std::int32_t RelayClient::allocate_view_id() {
  if (!in_room() || next_view_offset_ >= relay::kViewIdsPerActor) return 0;
  return actor_ * relay::kViewIdsPerActor + next_view_offset_++;
}

// True from Handshaking on: the transport is up, but the relay may not have sent its Welcome yet.
// Use connected_and_ready to wait for that.
bool RelayClient::connected() const { return state_ != State::Idle && state_ != State::Connecting; }

bool RelayClient::connected_and_ready() const {
  return state_ == State::Ready || state_ == State::Joining || state_ == State::InRoom || state_ == State::Leaving;
}

bool RelayClient::in_room() const { return state_ == State::InRoom; }

bool RelayClient::send(const relay::ClientMessage& message) {
  // The buffer is reused between messages, so it must be emptied before encoding.
  scratch_.clear();
  relay::encode(message, scratch_);
  const relay::Channel channel = relay::channel_of(message);
  // The limit depends on the channel, which follows from the message type. True from this method
  // means handed to the transport, not received by the relay.
  if (scratch_.size() > relay::max_message_bytes(channel)) {
    spdlog::warn("relay client: message of {} bytes is over the {} byte limit; not sent", scratch_.size(),
                 relay::max_message_bytes(channel));
    return false;
  }
  transport_.send(channel, scratch_);
  return true;
}

void RelayClient::poll(double now, std::vector<ClientEvent>& out) {
  // Delivered ahead of the new transport events and before the Idle check, otherwise the event
  // queued by disconnect would never come out.
  for (ClientEvent& event : pending_) out.push_back(std::move(event));
  pending_.clear();

  // Polled even when idle: an in-process relay advances its clock through its transports.
  transport_events_.clear();
  transport_.poll(now, transport_events_);
  if (state_ == State::Idle) return;
  for (TransportEvent& event : transport_events_) {
    on_transport_event(event, out);
    // The connection ended with this event, so the rest of the batch no longer applies.
    if (state_ == State::Idle) break;
  }

  if (state_ == State::Connecting || state_ == State::Handshaking) {
    // One clock covers both connecting and the handshake. With a timeout of 10 and a first poll at
    // 50, the attempt is given up at the first poll from 60 on.
    if (connect_started_ < 0) connect_started_ = now;
    if (now - connect_started_ >= options_.connect_timeout) {
      transport_.disconnect();
      if (follow_ != Follow::None) {
        follow_failed(DisconnectCause::ConnectTimeout, out);
      } else {
        finish(DisconnectCause::ConnectTimeout, out);
      }
    }
  }
}

void RelayClient::on_transport_event(TransportEvent& event, std::vector<ClientEvent>& out) {
  switch (event.type) {
    case TransportEvent::Type::Connected:
      if (state_ != State::Connecting) return;
      state_ = State::Handshaking;
      // While following a redirect or returning home, the caller already counts as connected and
      // is not told again.
      if (follow_ == Follow::None) out.push_back(client_event::Connected{});
      send(relay::Hello{app_id_, protocol_version_, nickname_});
      return;
    case TransportEvent::Type::Packet: {
      const auto decoded = relay::decode_server_message(event.data);
      // A message that cannot be decoded, or that came on a channel other than the one for its
      // type, is counted and skipped; the connection stays open.
      if (!decoded || relay::channel_of(*decoded.value) != event.channel) {
        ++dropped_messages_;
        return;
      }
      on_message(*decoded.value, out);
      return;
    }
    case TransportEvent::Type::Disconnected: {
      // Lost is the starting assumption; only a failed connect or a deliberate close with a known
      // reason replaces it.
      DisconnectCause cause = DisconnectCause::Lost;
      if (event.close == TransportClose::ConnectFailed) {
        cause = DisconnectCause::ConnectFailed;
      } else if (event.close == TransportClose::Closed) {
        switch (event.reason) {
          case relay::DisconnectReason::Refused: cause = DisconnectCause::Refused; break;
          case relay::DisconnectReason::ServerShutdown: cause = DisconnectCause::ServerShutdown; break;
          case relay::DisconnectReason::Malformed:
          case relay::DisconnectReason::QueueOverflow: cause = DisconnectCause::Kicked; break;
          // A full relay, or one with too many connections from this network, says so instead of
          // letting the connection time out: the player can try again later.
          case relay::DisconnectReason::RelayFull:
            refused_code_ = relay::Code::RelayBusy;
            refused_message_ = relay::code_message(relay::Code::RelayBusy);
            cause = DisconnectCause::Refused;
            break;
          case relay::DisconnectReason::AddressLimit:
            refused_code_ = relay::Code::RelayBusy;
            refused_message_ = "too many connections from this network";
            cause = DisconnectCause::Refused;
            break;
          default: cause = DisconnectCause::Lost; break;
        }
      }
      // A follow still under way gets its chance to recover. Once Welcome has arrived follow_ is
      // None, so a later loss ends the connection as usual.
      if (follow_ != Follow::None && state_ != State::InRoom) {
        follow_failed(cause, out);
      } else {
        follow_ = Follow::None;
        finish(cause, out);
      }
      return;
    }
  }
}

void RelayClient::on_message(const relay::ServerMessage& message, std::vector<ClientEvent>& out) {
  namespace ev = client_event;
  // Read once before the visit, so the room handlers below all judge the message by the state in
  // which it arrived.
  const bool in_room_now = state_ == State::InRoom;
  std::visit(
      Overloaded{
          [&](const relay::Welcome& m) {
            if (state_ != State::Handshaking) return;
            state_ = State::Ready;
            if (follow_ == Follow::ToRoom) {
              // Greeted by the relay that holds the room: join it there; the caller sees the join only.
              follow_ = Follow::None;
              if (send(relay::JoinRoom{follow_room_})) state_ = State::Joining;
              return;
            }
            if (follow_ == Follow::BackHome) {
              follow_ = Follow::None;  // ready again where the caller connected; nothing to report
              return;
            }
            out.push_back(ev::ConnectedToMaster{m.nickname});
          },
          [&](const relay::Redirect& m) {
            if (state_ != State::Joining) return;
            constexpr int kMaxRedirects = 3;
            // Three redirects are followed for one join and the fourth ends it. The client then
            // stays Ready on the relay that sent the last one.
            if (++redirects_ > kMaxRedirects) {
              state_ = State::Ready;
              out.push_back(ev::JoinRoomFailed{relay::Code::RoomNotFound, "the relays sent this join in circles"});
              return;
            }
            spdlog::info("relay client: room '{}' is on the relay at {}:{}; following", m.room_name, m.host, m.port);
            // The relay that sent this redirect becomes home. It has to be saved before
            // start_connect, which overwrites host_ and port_ on success.
            home_host_ = host_;
            home_port_ = port_;
            follow_room_ = m.room_name;
            follow_ = Follow::ToRoom;
            transport_.disconnect();
            if (!start_connect(m.host, m.port)) follow_failed(DisconnectCause::ConnectFailed, out);
          },
          [&](const relay::Refused& m) {
            // Only remembered here: the relay's close follows as a separate event, and finish
            // combines the two.
            refused_code_ = m.code;
            refused_message_ = m.message;
          },
          [&](const relay::JoinedRoom& m) {
            if (state_ != State::Joining) return;
            state_ = State::InRoom;
            room_name_ = m.room_name;
            actor_ = m.actor;
            master_actor_ = m.master_actor;
            next_view_offset_ = 0;
            members_.clear();
            for (const relay::Member& member : m.members) members_.push_back({member.actor, member.nickname});
            // Sorted by actor because MemberEntered finds its place by binary search, which needs
            // that order.
            std::sort(members_.begin(), members_.end(), [](const auto& a, const auto& b) { return a.actor < b.actor; });
            out.push_back(ev::JoinedRoom{m.room_name, m.actor, m.master_actor, m.created});
          },
          [&](const relay::CreateRoomFailed& m) {
            // Back to Ready so the caller can try again; the failure is reported whatever the
            // state was.
            if (state_ == State::Joining) state_ = State::Ready;
            out.push_back(ev::CreateRoomFailed{m.code, m.message});
          },
          [&](const relay::JoinRoomFailed& m) {
            if (state_ == State::Joining) state_ = State::Ready;
            out.push_back(ev::JoinRoomFailed{m.code, m.message});
          },
          [&](const relay::LeftRoom&) {
            if (state_ != State::Leaving) return;
            state_ = State::Ready;
            out.push_back(ev::LeftRoom{});
          },
          // Room traffic counts only while in the room: whatever was in flight when this client
          // left belongs to the room it left.
          [&](const relay::MemberEntered& m) {
            if (!in_room_now) return;
            const auto at = std::lower_bound(members_.begin(), members_.end(), m.actor,
                                             [](const RoomMember& member, std::int32_t actor) { return member.actor < actor; });
            // With members 1 and 3, actor 2 goes in between, while a second notice for actor 3
            // stops here and gives no event.
            if (at != members_.end() && at->actor == m.actor) return;
            members_.insert(at, {m.actor, m.nickname});
            out.push_back(ev::MemberEntered{m.actor, m.nickname});
          },
          [&](const relay::MemberLeft& m) {
            if (!in_room_now) return;
            std::erase_if(members_, [&](const RoomMember& member) { return member.actor == m.actor; });
            out.push_back(ev::MemberLeft{m.actor});
          },
          [&](const relay::MasterSwitched& m) {
            if (!in_room_now) return;
            master_actor_ = m.actor;
            out.push_back(ev::MasterSwitched{m.actor});
          },
          [&](const relay::RpcEvent& m) {
            if (in_room_now) out.push_back(ev::Rpc{m.sender_actor, m.view_id, m.method, m.args});
          },
          [&](const relay::Spawned& m) {
            if (in_room_now) {
              out.push_back(ev::Spawned{m.owner_actor, m.view_id, m.template_name, from_wire(m.position),
                                        from_wire(m.rotation)});
            }
          },
          [&](const relay::Destroyed& m) {
            if (in_room_now) out.push_back(ev::Destroyed{m.view_id});
          },
          [&](const relay::TransformEvent& m) {
            if (!in_room_now) return;
            ev::Transform t{m.view_id, from_wire(m.position), from_wire(m.rotation), std::nullopt};
            if (m.scale) t.scale = from_wire(*m.scale);
            out.push_back(t);
          },
          [&](const relay::Rejected& m) { out.push_back(ev::Rejected{m.request, m.code, m.message}); },
      },
      message);
}

void RelayClient::finish(DisconnectCause cause, std::vector<ClientEvent>& out) {
  clear_room();
  state_ = State::Idle;
  // For example, a Refused message followed by a close that looks like Lost is reported as Refused
  // with the relay's code and text. A timeout or a kick keeps its own cause.
  if (refused_code_ != relay::Code::Ok && (cause == DisconnectCause::Lost || cause == DisconnectCause::Refused)) {
    cause = DisconnectCause::Refused;  // the Refused message said why, whatever the close looked like
  }
  if (cause == DisconnectCause::Refused) {
    out.push_back(client_event::Disconnected{cause, refused_code_, refused_message_});
  } else {
    out.push_back(client_event::Disconnected{cause, relay::Code::Ok, {}});
  }
}

// Leaves the state to the callers, as they go on to different ones: Leaving after leave_room, Idle
// after a disconnect. With the actor at 0, no member is taken for this device.
void RelayClient::clear_room() {
  room_name_.clear();
  actor_ = 0;
  master_actor_ = 0;
  members_.clear();
  next_view_offset_ = 0;
}

}  // namespace qb::platform
