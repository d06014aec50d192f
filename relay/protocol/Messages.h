#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "relay/protocol/Codes.h"

namespace qb::relay {

// Every message is one msgpack array whose first element is its MessageType; the fields follow in
// the order declared below. docs/protocol.md is the reference for the wire layout.

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

// Rotation quaternion; on the wire as [x, y, z, w].
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  friend bool operator==(const Quat&, const Quat&) = default;
};

using RpcArg = std::variant<std::int32_t, float, std::string>;

// For All the sender runs the call itself, inside its send; the relay forwards both to the others.
enum class RpcTarget : std::uint8_t { All = 0, Others = 1 };

enum class MessageType : std::uint8_t {
  // client -> relay
  Hello = 1,
  SetNickname = 2,
  CreateRoom = 3,
  JoinRoom = 4,
  LeaveRoom = 5,
  Rpc = 6,
  Spawn = 7,
  Destroy = 8,
  Transform = 9,
  Forget = 10,
  // relay -> client
  Welcome = 64,
  Refused = 65,
  JoinedRoom = 66,
  CreateRoomFailed = 67,
  JoinRoomFailed = 68,
  MemberEntered = 69,
  MemberLeft = 70,
  MasterSwitched = 71,
  LeftRoom = 72,
  RpcEvent = 73,
  Spawned = 74,
  Destroyed = 75,
  TransformEvent = 76,
  Rejected = 77,
  Redirect = 78,
};

// ---- client -> relay ----

struct Hello {
  std::string app_id;
  std::uint32_t protocol_version = 0;
  std::string nickname;
  friend bool operator==(const Hello&, const Hello&) = default;
};

// Takes effect for the next room joined; members of the current room keep seeing the old name.
struct SetNickname {
  std::string nickname;
  friend bool operator==(const SetNickname&, const SetNickname&) = default;
};

struct CreateRoom {
  std::string name;
  bool visible = false;
  std::int32_t max_members = 2;  // [kMinRoomMembers, kMaxRoomMembers]
  bool publish_user_ids = false;
  std::string lobby;
  friend bool operator==(const CreateRoom&, const CreateRoom&) = default;
};

struct JoinRoom {
  std::string name;
  friend bool operator==(const JoinRoom&, const JoinRoom&) = default;
};

struct LeaveRoom {
  bool keep_inactive = false;
  friend bool operator==(const LeaveRoom&, const LeaveRoom&) = default;
};

struct Rpc {
  std::int32_t view_id = 0;
  std::string method;
  RpcTarget target = RpcTarget::Others;
  std::vector<RpcArg> args;
  friend bool operator==(const Rpc&, const Rpc&) = default;
};

struct Spawn {
  std::int32_t view_id = 0;
  std::string template_name;
  Vec3 position;
  Quat rotation;
  friend bool operator==(const Spawn&, const Spawn&) = default;
};

struct Destroy {
  std::int32_t view_id = 0;
  friend bool operator==(const Destroy&, const Destroy&) = default;
};

// Channel 1 only.
struct Transform {
  std::int32_t view_id = 0;
  Vec3 position;
  Quat rotation;
  std::optional<Vec3> scale;
  friend bool operator==(const Transform&, const Transform&) = default;
};

// The owner destroyed its own copy locally: the relay stops retaining the object (late joiners no
// longer get it) without telling anyone, so the other members keep their copies.
struct Forget {
  std::int32_t view_id = 0;
  friend bool operator==(const Forget&, const Forget&) = default;
};

using ClientMessage =
    std::variant<Hello, SetNickname, CreateRoom, JoinRoom, LeaveRoom, Rpc, Spawn, Destroy, Transform, Forget>;

// ---- relay -> client ----

struct Welcome {
  std::string nickname;  // as sanitised by the relay
  friend bool operator==(const Welcome&, const Welcome&) = default;
};

struct Refused {
  Code code = Code::Ok;
  std::string message;
  friend bool operator==(const Refused&, const Refused&) = default;
};

struct Member {
  std::int32_t actor = 0;
  std::string nickname;
  friend bool operator==(const Member&, const Member&) = default;
};

// Followed on the same channel by one Spawned per retained object (in spawn order) and one Destroyed
// per scene object the master destroyed, so that no message outgrows the reliable limit.
struct JoinedRoom {
  std::string room_name;
  std::int32_t actor = 0;
  std::int32_t master_actor = 0;
  bool created = false;  // this peer created the room
  std::vector<Member> members;  // active members in actor order, the joiner included
  friend bool operator==(const JoinedRoom&, const JoinedRoom&) = default;
};

struct CreateRoomFailed {
  Code code = Code::Ok;
  std::string message;
  friend bool operator==(const CreateRoomFailed&, const CreateRoomFailed&) = default;
};

struct JoinRoomFailed {
  Code code = Code::Ok;
  std::string message;
  friend bool operator==(const JoinRoomFailed&, const JoinRoomFailed&) = default;
};

struct MemberEntered {
  std::int32_t actor = 0;
  std::string nickname;
  friend bool operator==(const MemberEntered&, const MemberEntered&) = default;
};

struct MemberLeft {
  std::int32_t actor = 0;
  friend bool operator==(const MemberLeft&, const MemberLeft&) = default;
};

struct MasterSwitched {
  std::int32_t actor = 0;
  friend bool operator==(const MasterSwitched&, const MasterSwitched&) = default;
};

// Answer to LeaveRoom; the peer is back in the lobby state and may create or join again.
struct LeftRoom {
  friend bool operator==(const LeftRoom&, const LeftRoom&) = default;
};

struct RpcEvent {
  std::int32_t sender_actor = 0;  // stamped by the relay
  std::int32_t view_id = 0;
  std::string method;
  std::vector<RpcArg> args;
  friend bool operator==(const RpcEvent&, const RpcEvent&) = default;
};

struct Spawned {
  std::int32_t owner_actor = 0;
  std::int32_t view_id = 0;
  std::string template_name;
  Vec3 position;
  Quat rotation;
  friend bool operator==(const Spawned&, const Spawned&) = default;
};

struct Destroyed {
  std::int32_t view_id = 0;
  friend bool operator==(const Destroyed&, const Destroyed&) = default;
};

struct TransformEvent {
  std::int32_t view_id = 0;
  Vec3 position;
  Quat rotation;
  std::optional<Vec3> scale;
  friend bool operator==(const TransformEvent&, const TransformEvent&) = default;
};

// A request the relay did not carry out (a spawn with a foreign or used view id, an RPC outside a
// room). Failures of create and join have their own messages.
struct Rejected {
  MessageType request = MessageType::Hello;
  Code code = Code::Ok;
  std::string message;
  friend bool operator==(const Rejected&, const Rejected&) = default;
};

// Answer to JoinRoom when the room is held by another relay of the same directory: connect there
// and join again. The client follows it on its own; the player sees an ordinary join.
struct Redirect {
  std::string room_name;
  std::string host;  // IPv4 address or host name
  std::uint16_t port = 0;
  friend bool operator==(const Redirect&, const Redirect&) = default;
};

using ServerMessage =
    std::variant<Welcome, Refused, JoinedRoom, CreateRoomFailed, JoinRoomFailed, MemberEntered, MemberLeft,
                 MasterSwitched, LeftRoom, RpcEvent, Spawned, Destroyed, TransformEvent, Rejected, Redirect>;

}  // namespace qb::relay
