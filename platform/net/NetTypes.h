#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/ClientEvent.h"
#include "platform/net/RelayClient.h"
#include "relay/protocol/Limits.h"

namespace qb::platform {

using RpcArgs = std::vector<RpcArg>;

// Where the app reaches the relay, and who it says it is.
struct NetworkSettings {
  std::string host = "127.0.0.1";       // relay address
  std::uint16_t port = 7777;            // relay UDP port
  std::string app_id = "quillbox";      // checked by the relay at connect
  std::uint32_t protocol_version = relay::kProtocolVersion;  // checked by the relay at connect
};

// A member of the current room.
struct Player {
  int actor_number = 0;   // 1, 2, ... in join order
  std::string nick_name;  // as the relay passed it on (sanitised, length-limited)
  bool is_local = false;
  bool is_master_client = false;
};

}  // namespace qb::platform
