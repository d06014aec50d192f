#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/net/ClientEvent.h"
#include "platform/net/Transport.h"

namespace qb::platform {

struct RoomOptions {
  bool visible = false;           // listed for room browsing; parties are private, found by name only
  int max_members = 2;            // [1, 16]
  bool publish_user_ids = false;  // kept with the room by the relay; changes nothing it sends
  std::string lobby;              // lobby the room belongs to, at most 32 bytes; empty: the default
};

struct RoomMember {
  std::int32_t actor = 0;
  std::string nickname;
};

struct RelayClientOptions {
  double connect_timeout = 5.0;  // seconds from connect() to Welcome before giving up
};

// The typed relay protocol over a Transport, free of the engine: handshake, rooms, RPCs, networked
// objects and position updates. Poll it once per frame; every outcome is an event from poll().
//
// A join of a room that another relay of the same directory holds is answered with a redirect; the
// client connects there, greets it and joins again on its own: the caller sees one JoinedRoom (or
// one JoinRoomFailed when that relay does not answer, after which the client is back on the first).
//
// RPCs with target All are not echoed by the relay: the caller runs them locally when it sends.
// View ids come from allocate_view_id() (actor N owns [N * 100000, N * 100000 + 99999]), so a spawn
// needs no round trip.
class RelayClient {
 public:
  explicit RelayClient(Transport& transport, RelayClientOptions options = {});
  ~RelayClient();
  RelayClient(const RelayClient&) = delete;
  RelayClient& operator=(const RelayClient&) = delete;

  // Starts connecting; Connected, then ConnectedToMaster (or Disconnected) follow from poll().
  // False when already connected or the transport cannot start.
  bool connect(const std::string& host, std::uint16_t port, const std::string& app_id,
               std::uint32_t protocol_version, const std::string& nickname);
  // Before the handshake: the name sent with it. After: the name the relay shows in the next room.
  void set_nickname(const std::string& nickname);
  // Each returns false (and sends nothing) when the client is not in the lobby state: not connected
  // and ready, already in a room, or waiting for an earlier create or join.
  bool create_room(const std::string& name, const RoomOptions& options = {});
  bool join_room(const std::string& name);
  // Leaves at once for this client (in_room() turns false); LeftRoom follows when the relay confirms.
  // keep_inactive is sent along; the relay treats it as an ordinary leave.
  bool leave_room(bool keep_inactive = false);
  // Closes the connection; poll() then reports Disconnected{ClientRequest}.
  void disconnect();

  // Room traffic; false when not in a room or the message breaks a protocol limit (logged).
  bool send_rpc(std::int32_t view_id, const std::string& method, RpcTarget target, std::vector<RpcArg> args = {});
  bool spawn(std::int32_t view_id, const std::string& template_name, glm::vec3 position, glm::quat rotation);
  bool destroy(std::int32_t view_id);
  // The owner ended its own copy locally: the relay stops keeping the object for late joiners, and
  // the other members keep their copies.
  bool forget(std::int32_t view_id);
  bool send_transform(std::int32_t view_id, glm::vec3 position, glm::quat rotation,
                      std::optional<glm::vec3> scale = std::nullopt);
  // The next unused id in this actor's range; 0 when not in a room or the range is spent.
  std::int32_t allocate_view_id();

  // Appends the events since the last poll, in arrival order. `now` in seconds, never decreasing.
  void poll(double now, std::vector<ClientEvent>& out);

  bool connected() const;             // the transport is up (the handshake may still be running)
  bool connected_and_ready() const;   // handshake accepted
  bool in_room() const;
  const std::string& room_name() const { return room_name_; }
  std::int32_t local_actor() const { return actor_; }
  std::int32_t master_actor() const { return master_actor_; }
  bool is_master_client() const { return in_room() && actor_ == master_actor_; }
  const std::vector<RoomMember>& members() const { return members_; }  // actor order
  const std::string& nickname() const { return nickname_; }
  std::uint64_t dropped_messages() const { return dropped_messages_; }  // undecodable, from the relay

 private:
  enum class State : std::uint8_t { Idle, Connecting, Handshaking, Ready, Joining, InRoom, Leaving };

  void on_transport_event(TransportEvent& event, std::vector<ClientEvent>& out);
  void on_message(const relay::ServerMessage& message, std::vector<ClientEvent>& out);
  void finish(DisconnectCause cause, std::vector<ClientEvent>& out);
  bool send(const relay::ClientMessage& message);
  void clear_room();
  bool start_connect(const std::string& host, std::uint16_t port);
  void follow_failed(DisconnectCause cause, std::vector<ClientEvent>& out);

  Transport& transport_;
  RelayClientOptions options_;
  State state_ = State::Idle;
  std::string app_id_;
  std::uint32_t protocol_version_ = 0;
  std::string nickname_;
  std::string host_;  // the relay connected to: the one asked for, or the one a redirect named
  std::uint16_t port_ = 0;
  // A join answered with a redirect: connect to the relay that holds the room and join there; when
  // that relay does not answer, report the join failed and return to the relay left behind.
  enum class Follow : std::uint8_t { None, ToRoom, BackHome };
  Follow follow_ = Follow::None;
  std::string follow_room_;
  std::string home_host_;
  std::uint16_t home_port_ = 0;
  int redirects_ = 0;  // in a row, for one join
  double connect_started_ = -1.0;  // set at the first poll after connect()
  relay::Code refused_code_ = relay::Code::Ok;
  std::string refused_message_;
  std::vector<ClientEvent> pending_;  // raised outside poll(), delivered by the next one

  std::string room_name_;
  std::int32_t actor_ = 0;
  std::int32_t master_actor_ = 0;
  std::vector<RoomMember> members_;
  std::int32_t next_view_offset_ = 0;

  std::vector<TransportEvent> transport_events_;
  std::vector<std::uint8_t> scratch_;
  std::uint64_t dropped_messages_ = 0;
};

}  // namespace qb::platform
