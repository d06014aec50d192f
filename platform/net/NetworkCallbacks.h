#pragma once
#include <string>

#include "platform/net/NetTypes.h"

namespace qb::platform {

// Implemented by components that receive the network service's callbacks. The service delivers
// each callback, during the network step of the frame, to every active and enabled component of
// the scene that derives from this interface (components first, in scene order).
class NetworkCallbacks {
 public:
  virtual ~NetworkCallbacks() = default;
  virtual void OnConnected() {}
  virtual void OnConnectedToMaster() {}
  virtual void OnJoinedRoom() {}
  virtual void OnLeftRoom() {}
  virtual void OnCreateRoomFailed(int /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinRoomFailed(int /*code*/, const std::string& /*message*/) {}
  virtual void OnPlayerEnteredRoom(const Player& /*player*/) {}
  virtual void OnPlayerLeftRoom(const Player& /*player*/) {}
  virtual void OnMasterClientSwitched(const Player& /*new_master*/) {}
  virtual void OnDisconnected(const std::string& /*cause*/) {}
};

}  // namespace qb::platform
