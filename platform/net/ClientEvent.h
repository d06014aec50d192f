#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "relay/protocol/Codes.h"
#include "relay/protocol/Messages.h"

namespace qb::platform {

using RpcArg = relay::RpcArg;  // int32, float or text
using RpcTarget = relay::RpcTarget;

// Why a RelayClient is no longer connected.
enum class DisconnectCause : std::uint8_t {
  ClientRequest,   // disconnect() was called
  ConnectFailed,   // the relay did not answer
  ConnectTimeout,  // no Welcome within the connect timeout
  Refused,         // the relay refused the handshake (wrong app id or version): see code
  ServerShutdown,  // the relay stopped
  Lost,            // the connection went silent, or the relay dropped it for silence
  Kicked,          // the relay closed it for malformed traffic
};

std::string_view disconnect_cause_name(DisconnectCause cause);

// What RelayClient::poll reports, in arrival order.
namespace client_event {

struct Connected {};  // the transport is up; the handshake is under way
struct ConnectedToMaster {  // handshake accepted: rooms can be created and joined
  std::string nickname;     // as the relay sanitised it
};
struct JoinedRoom {
  std::string room_name;
  std::int32_t actor = 0;         // own actor number
  std::int32_t master_actor = 0;
  bool created = false;           // this client created the room
};
struct CreateRoomFailed {
  relay::Code code = relay::Code::Ok;
  std::string message;
};
struct JoinRoomFailed {
  relay::Code code = relay::Code::Ok;
  std::string message;
};
struct LeftRoom {};
struct MemberEntered {
  std::int32_t actor = 0;
  std::string nickname;
};
struct MemberLeft {
  std::int32_t actor = 0;
};
struct MasterSwitched {
  std::int32_t actor = 0;
};
struct Disconnected {
  DisconnectCause cause = DisconnectCause::Lost;
  relay::Code code = relay::Code::Ok;  // Refused: why
  std::string message;
};
struct Rpc {
  std::int32_t sender_actor = 0;
  std::int32_t view_id = 0;
  std::string method;
  std::vector<RpcArg> args;
};
struct Spawned {
  std::int32_t owner_actor = 0;
  std::int32_t view_id = 0;
  std::string template_name;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
struct Destroyed {
  std::int32_t view_id = 0;
};
struct Transform {
  std::int32_t view_id = 0;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::optional<glm::vec3> scale;
};
// The relay did not carry out a request (a spawn with a used id, an RPC outside a room).
struct Rejected {
  relay::MessageType request = relay::MessageType::Hello;
  relay::Code code = relay::Code::Ok;
  std::string message;
};

}  // namespace client_event

using ClientEvent =
    std::variant<client_event::Connected, client_event::ConnectedToMaster, client_event::JoinedRoom,
                 client_event::CreateRoomFailed, client_event::JoinRoomFailed, client_event::LeftRoom,
                 client_event::MemberEntered, client_event::MemberLeft, client_event::MasterSwitched,
                 client_event::Disconnected, client_event::Rpc, client_event::Spawned, client_event::Destroyed,
                 client_event::Transform, client_event::Rejected>;

}  // namespace qb::platform
