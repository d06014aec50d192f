#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkCallbacks.h"

namespace qb::platform {
class GameObject;
class InputField;
class NetworkService;
class NetworkView;
}  // namespace qb::platform

namespace qb::party {

class MenuController;
using platform::Ref;

// How one game's party manager differs from the common pattern.
struct PartyTraits {
  bool cancel_hides_connecting_panel = false;  // else CancelConnection switches to "MainMenu"
  bool handles_disconnected = true;            // a lost connection reloads the scene

  // Presets per family; change single fields of the copy for a game's own row.
  static constexpr PartyTraits first_family() { return {}; }
  static constexpr PartyTraits second_family() { return {}; }
  static constexpr PartyTraits own() { return {.cancel_hides_connecting_panel = true}; }
};

// The party manager: takes the player online, creates a party (an invisible two-member room named
// by a random six-character code), lets the friend join it by that code, lists the members and, on
// the master client, counts the party down and starts the match. Each game derives its class
// (`NetworkManager_StopAt9`, ...) and says what the countdown starts.
class PartyManager : public platform::Component, public platform::NetworkCallbacks {
 public:
  enum class OnlinegameMode { classicOnline = 0, partyonline = 1 };

  platform::Template PlayerStrapOnject;
  Ref<platform::GameObject> PlayerStrapparent;
  OnlinegameMode onlinemode = OnlinegameMode::classicOnline;
  int WaitTimeForPartyMode = 20;  // seconds
  static constexpr int kComputerCountdown = 3;  // seconds, for a party with the computer
  std::string PartyCode;
  Ref<platform::InputField> JoiPartcCodeField;
  // Seconds a create or a join may take before the connection-failed panel shows.
  float PartyAttemptTimeout = 10.0f;

  explicit PartyManager(PartyTraits traits) : traits_(traits) {}

  void ConnectToNetwork();
  void PlayOfflineMode();
  void CreateParty();
  void ShareinviteCode();
  void IntroduceCode();
  void JoinParty();
  void LeaveRoom();
  void CancelConnection();
  // The Cancel of "Creating your party..." and "Joining the party...": gives the attempt up (a
  // room joined later is left at once) and goes back to the online menu.
  void CancelPartyAttempt();
  // "Play vs computer": creates a party (connecting first when needed) and sends the computer to
  // join it; the party counts down kComputerCountdown.
  void PlayVsComputer();
  bool vs_computer() const { return vs_computer_; }
  // `stringLength` symbols drawn uniformly from A-Z, 1-9, 0; empty below 1.
  std::string CreateRandomString(int stringLength);
  void UpdateCountdownpartyMode(int t);
  platform::Routine StartCountDownPartyMode();

  void OnConnected() override;
  void OnConnectedToMaster() override;
  void OnJoinedRoom() override;
  void OnPlayerEnteredRoom(const platform::Player& player) override;
  void OnJoinRoomFailed(int code, const std::string& message) override;
  // A code already taken on the relay: a fresh one is drawn, a few times; then, or for any other
  // failure, the failed panel.
  void OnCreateRoomFailed(int code, const std::string& message) override;
  void OnDisconnected(const std::string& cause) override;

  void awake() override;

 protected:
  // What the countdown calls at its end: the scene's game manager's multiplayer start, unless a
  // game overrides it.
  virtual void start_match();
  MenuController* menu() const;
  platform::NetworkService* net() const;

 private:
  void rebuild_member_list();
  void create_room_for_code();
  void begin_attempt();
  platform::Routine attempt_timeout();
  void start_computer();
  void computer_failed(const std::string& why);
  void stop_computer();
  PartyTraits traits_;
  int create_attempts_ = 0;  // of the party being created; 0 when none is under way
  static constexpr int kMaxCreateAttempts = 4;
  bool vs_computer_ = false;       // this party is with the computer
  bool create_on_master_ = false;  // PlayVsComputer is waiting for the connection
  bool abandoned_attempt_ = false;  // a create or join given up while the relay still answers it
};

// A game's party manager class derives from this to be its own static instance as well:
//   class NetworkManagerDodge : public party::GamePartyManager<NetworkManagerDodge> { ... };
template <class Self>
class GamePartyManager : public PartyManager {
 public:
  explicit GamePartyManager(PartyTraits traits) : PartyManager(traits) {}
  void awake() override {
    PartyManager::awake();
    register_instance<Self>(static_cast<Self*>(this));
  }
};

}  // namespace qb::party
