/*
 * Carries a player from connecting to the start of a match: button methods send requests to the
 * network service, and its callbacks move the flow on and switch the menu's panels. Between a
 * request and its answer the state lives in a few fields: create_attempts_ is above zero while a
 * create is pending, abandoned_attempt_ marks an answer to discard, and create_on_master_ holds a
 * create back until the master server is reached. Once a second member enters, the master client
 * runs the countdown, sends each number to the members by RPC and calls start_match at zero.
 */
#include "party/PartyManager.h"

#include <array>

#include "party/ComputerOpponent.h"
#include "party/MatchFlow.h"
#include "party/MenuController.h"
#include "party/PlayerStrap.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRefs.h"
#include "relay/protocol/Codes.h"
#include "shell/ProfileKeys.h"
#include "shell/ShareAndRate.h"

namespace qb::party {

using platform::hide;
using platform::set_interactable;
using platform::set_text;
using platform::show;
using platform::shown;
using platform::text_of;
using platform::text_units;

namespace {
// CreateRandomString draws an index with 36 as its bound, so the table's size and that bound must
// change together. Letters are capitals only, which is what lets JoinParty raise typed codes to
// upper case.
constexpr std::array<char, 36> kSymbols = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R',
    'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};

// The connection-failed panel says why it failed: a busy relay is worth another try in a moment,
// anything else is most likely the code.
void explain_failure(platform::Scene& scene, int code) {
  const bool busy = code == static_cast<int>(relay::Code::RelayBusy);
  const auto set = [&](std::string_view name, const char* text) {
    if (platform::GameObject* o = scene.find(name)) {
      if (auto* t = o->get_component<platform::Text>()) t->text = text;
    }
  };
  set("FailedTitle", busy ? "Relay busy" : "Could not join");
  set("FailedHint", busy ? "The online service is busy right now.\nTry again in a moment."
                         : "Check the code and try again.\nThe party may be full.");
}

// Touches only a to z, so digits and other bytes pass through: "ab3x" becomes "AB3X".
std::string to_upper_ascii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}
}  // namespace

void PartyManager::awake() {
  register_instance<PartyManager>(this);
  // The view must sit on this same object, and the name registered here must match the one
  // StartCountDownPartyMode sends.
  if (auto* view = game_object().get_component<platform::NetworkView>()) {
    view->register_rpc("UpdateCountdownpartyMode", this, &PartyManager::UpdateCountdownpartyMode);
  } else {
    log().error("party manager '{}' has no network view: the party countdown cannot be sent",
                game_object().name());
  }
}

MenuController* PartyManager::menu() const { return instance<MenuController>(); }
platform::NetworkService* PartyManager::net() const {
  return device().subsystem<platform::NetworkService>();
}

void PartyManager::ConnectToNetwork() {
  shell::set_game_mode(device().settings(), shell::GameMode::Online);
  auto* n = net();
  if (!n) return;
  n->automatically_sync_scene = true;
  // With a connection already up the online menu shows at once; otherwise the connecting panel
  // stays until OnConnectedToMaster replaces it.
  if (n->is_connected()) {
    if (auto* m = menu()) m->UiUpdateCall("MultiplayerMainMenu");
    return;
  }
  n->connect_using_settings();
  if (auto* m = menu()) show(m->ConnectingPanel);
}

void PartyManager::OnConnected() {
  if (auto* n = net()) n->nick_name = shell::nickname(device().settings());
  log().info("Connected to the network service");
}

void PartyManager::OnConnectedToMaster() {
  log().info("Connected to master");
  if (auto* m = menu()) m->UiUpdateCall("MultiplayerMainMenu");
  // The flag is cleared before the party is created, so a later reconnection does not create
  // another one by itself. The menu switch above comes first because CreateParty then puts its own
  // panel up.
  if (create_on_master_) {
    create_on_master_ = false;
    CreateParty();
    vs_computer_ = true;
  }
}

void PartyManager::PlayVsComputer() {
  auto* n = net();
  if (n && n->in_room()) {
    log().warn("Play vs computer ignored: already in party {}", n->room_name());
    return;
  }
  if (n && n->is_connected_and_ready()) {
    CreateParty();
    vs_computer_ = true;
    return;
  }
  create_on_master_ = true;
  ConnectToNetwork();
}

// Needs a network service and a joined room, since it reads the room name unchecked; OnJoinedRoom
// establishes both before calling.
void PartyManager::start_computer() {
  auto* computer = device().subsystem<ComputerOpponent>();
  if (!computer) {
    computer_failed("this app has no computer opponent");
    return;
  }
  // Set before start, so a failure reported during the start is heard. The weak reference makes a
  // report that outlives this component do nothing.
  computer->on_failed = [self = ref<PartyManager>()](const std::string& why) {
    if (PartyManager* p = self.get()) p->computer_failed(why);
  };
  if (!computer->start(net()->room_name())) computer_failed("its device could not be made");
}

void PartyManager::stop_computer() {
  if (auto* computer = device().subsystem<ComputerOpponent>()) {
    // Detached first, so that stopping on purpose cannot come back as a failure and open the
    // failed panel.
    computer->on_failed = nullptr;
    computer->stop();
  }
}

// The computer could not come: out of the empty party, onto the usual failed panel.
void PartyManager::computer_failed(const std::string& why) {
  log().error("the computer could not join the party: {}", why);
  vs_computer_ = false;
  stop_computer();
  if (auto* n = net()) n->leave_room(true);
  if (auto* m = menu()) m->UiUpdateCall("JoinRoomFailed");
}

void PartyManager::PlayOfflineMode() {
  auto* n = net();
  if (!n) return;
  n->set_offline_mode(true);
  n->create_room("Offlineroom");
  log().info("Playeing Offline Mode");
}

// Six symbols give 36^6, about 2.18 billion codes. Nothing here checks that a code is free; a
// clash shows up as a failed create and is handled there.
std::string PartyManager::CreateRandomString(int stringLength) {
  std::string out;
  if (stringLength < 1) return out;
  out.reserve(static_cast<size_t>(stringLength));
  for (int i = 0; i < stringLength; ++i) {
    out.push_back(kSymbols[static_cast<size_t>(device().random().range(0, 36))]);
  }
  return out;
}

void PartyManager::CreateParty() {
  auto* n = net();
  // Until the service is ready the call changes nothing, not even the panel.
  if (!n || !n->is_connected_and_ready()) return;
  if (auto* m = menu()) m->UiUpdateCall("GeneratingCode");
  vs_computer_ = false;  // Play vs computer says otherwise after this
  create_attempts_ = 0;
  create_room_for_code();
  log().info("Creating Party");
  begin_attempt();
}

// Also called for each redraw after a clash. It does not restart the timeout, so one
// PartyAttemptTimeout covers all the tries together.
void PartyManager::create_room_for_code() {
  auto* n = net();
  if (!n) return;
  ++create_attempts_;
  PartyCode = CreateRandomString(6);
  platform::RoomOptions options;
  options.visible = false;
  options.max_members = 2;
  options.publish_user_ids = true;
  n->create_room(PartyCode, options);
}

void PartyManager::OnCreateRoomFailed(int code, const std::string& message) {
  // Zero means no party create is pending, so the failure belongs to something else.
  if (create_attempts_ == 0) return;
  // The player has already been moved to another panel, so the answer is used up silently, without
  // a redraw.
  if (abandoned_attempt_) {
    abandoned_attempt_ = false;
    create_attempts_ = 0;
    return;
  }
  const bool taken = code == static_cast<int>(relay::Code::RoomAlreadyExists);
  // The count includes the try that just failed: with a limit of 4, clashes on tries 1, 2 and 3
  // draw again and a clash on the fourth is reported.
  if (taken && create_attempts_ < kMaxCreateAttempts) {
    log().info("party code {} is taken; drawing another", PartyCode);
    create_room_for_code();
    return;
  }
  log().error("creating the party failed ({}): {}", code, message);
  stop_routine("PartyAttemptTimeout");
  create_attempts_ = 0;
  PartyCode.clear();
  explain_failure(scene(), code);
  if (auto* m = menu()) m->UiUpdateCall("JoinRoomFailed");
}

// Stopping the named routine first keeps a single timer, measured from the newest attempt.
// Clearing the flag lets this attempt's own answer through.
void PartyManager::begin_attempt() {
  abandoned_attempt_ = false;
  stop_routine("PartyAttemptTimeout");
  start_routine("PartyAttemptTimeout", attempt_timeout());
}

platform::Routine PartyManager::attempt_timeout() {
  co_await platform::wait_seconds(PartyAttemptTimeout);
  auto* n = net();
  if (n && n->in_room()) co_return;
  auto* m = menu();
  // Only while the player still waits on it: a panel shown since then stays.
  if (!m || !(shown(m->GeneratingCodePanel) || shown(m->ValidatingInviteCodePanel))) co_return;
  log().warn("no answer to the party {} after {} s", shown(m->GeneratingCodePanel) ? "create" : "join",
             PartyAttemptTimeout);
  // The request is still out, so the flag stays behind for its answer: a late join is left again
  // by OnJoinedRoom, and a late failure shows nothing more.
  abandoned_attempt_ = true;
  m->UiUpdateCall("JoinRoomFailed");
}

void PartyManager::CancelPartyAttempt() {
  stop_routine("PartyAttemptTimeout");
  stop_computer();
  vs_computer_ = false;
  auto* n = net();
  // The join may have completed just before the tap; then no answer is due and the room is left
  // directly. Otherwise the flag catches the answer when it comes.
  if (n && n->in_room()) {
    n->leave_room(false);
  } else {
    abandoned_attempt_ = true;
  }
  if (auto* m = menu()) m->UiUpdateCall("MultiplayerMainMenu");
}

void PartyManager::ShareinviteCode() {
  if (auto* share = instance<shell::ShareAndRate>()) share->ShareInviteCode(PartyCode);
}

void PartyManager::IntroduceCode() {
  vs_computer_ = false;
  if (auto* m = menu()) m->UiUpdateCall("IntroduceCode");
}

void PartyManager::JoinParty() {
  // Must be set for a join by code, because OnJoinRoomFailed shows its panel only in this mode.
  onlinemode = OnlinegameMode::partyonline;
  if (auto* m = menu()) m->UiUpdateCall("ValidatingCode");
  if (auto* n = net()) n->join_room(to_upper_ascii(text_of(JoiPartcCodeField)));
  begin_attempt();
}

// Serves both the creator and the friend. The abandoned check precedes every panel change, so a
// party given up never flashes on screen.
void PartyManager::OnJoinedRoom() {
  create_attempts_ = 0;
  stop_routine("PartyAttemptTimeout");
  if (abandoned_attempt_) {
    abandoned_attempt_ = false;
    log().info("Left a party that was given up before it was joined");
    if (auto* n = net()) n->leave_room(false);
    return;
  }
  log().info("Joined Party");
  auto* m = menu();
  if (m) m->UiUpdateCall("JoinedRoom");
  if (auto* n = net(); m && n) set_text(m->PartyNametext, n->room_name());
  rebuild_member_list();
  // Only the creator brings the computer in, and only now that the room has a name to join. Its
  // arrival then starts the countdown through OnPlayerEnteredRoom, as a friend's would.
  if (vs_computer_ && net() && net()->is_master_client()) start_computer();
}

// Clears and refills the list, so repeated calls cannot duplicate a member. The search covers the
// whole scene: a PlayerStrap placed anywhere else would be destroyed too.
void PartyManager::rebuild_member_list() {
  for (PlayerStrap* row : scene().find_components<PlayerStrap>(true)) {
    device().destroy_immediate(row->game_object());
  }
  auto* n = net();
  if (!n) return;
  for (const platform::Player& p : n->player_list()) {
    platform::GameObject* row = device().instantiate(PlayerStrapOnject, platform::Vec3{0.0f},
                                                     platform::Quat{1, 0, 0, 0}, PlayerStrapparent.get());
    if (!row) continue;
    if (auto* strap = row->get_component<PlayerStrap>()) set_text(strap->PlayerName, p.nick_name);
  }
}

void PartyManager::OnPlayerEnteredRoom(const platform::Player&) {
  rebuild_member_list();
  auto* n = net();
  // One client counts for everyone; the others only display the numbers they receive.
  if (n && n->is_master_client()) {
    // A friend who left and came back within a second would otherwise leave a second countdown
    // running beside the first: restart it from the full length instead.
    stop_routine("StartCountDownPartyMode");
    start_routine("StartCountDownPartyMode", StartCountDownPartyMode());
  }
}

void PartyManager::OnJoinRoomFailed(int code, const std::string& message) {
  stop_routine("PartyAttemptTimeout");
  if (abandoned_attempt_) {
    abandoned_attempt_ = false;
    return;
  }
  if (onlinemode != OnlinegameMode::partyonline) return;
  explain_failure(scene(), code);
  if (auto* m = menu()) m->UiUpdateCall("JoinRoomFailed");
  log().error("joining the party failed ({}): {}", code, message);
}

void PartyManager::start_match() {
  if (auto* game = instance<MatchFlow>()) {
    game->multiplayer_start();
  } else {
    log().error("the party countdown ended but the scene has no game manager to start");
  }
}

platform::Routine PartyManager::StartCountDownPartyMode() {
  log().info("Starting PartyCountdown");
  // With 3, the members see 3, 2 and 1 a second apart, and the match starts three seconds after
  // the first number. Zero is never sent.
  int counter = vs_computer_ ? kComputerCountdown : WaitTimeForPartyMode;
  for (;;) {
    if (counter <= 0) {
      start_match();
      co_return;
    }
    auto* n = net();
    // Looked at before each number is sent, so a member leaving ends the countdown within about a
    // second.
    if (!n || n->room_player_count() < 2) {
      if (auto* m = menu()) hide(m->CountDownpanel);
      co_return;
    }
    if (auto* view = game_object().get_component<platform::NetworkView>()) {
      // The master client is a target as well, and its own panel is shown and updated by this same
      // call.
      view->rpc("UpdateCountdownpartyMode", platform::RpcTarget::All, counter);
    }
    --counter;
    co_await platform::wait_seconds(1.0f);
  }
}

// Every number shows the panel again, so the first one to arrive opens it and no separate opening
// message is needed.
void PartyManager::UpdateCountdownpartyMode(int t) {
  auto* m = menu();
  if (!m) return;
  show(m->CountDownpanel);
  set_text(m->CountDownParty, "Starting in \n" + std::to_string(t));
}

void PartyManager::LeaveRoom() {
  stop_computer();
  vs_computer_ = false;
  if (auto* n = net()) n->leave_room(true);
  if (auto* m = menu()) m->UiUpdateCall("leaveRoom");
}

void PartyManager::CancelConnection() {
  // Without this, a later connection made for another reason would create a party with the
  // computer.
  create_on_master_ = false;
  auto* n = net();
  if (n && n->is_connected()) n->disconnect();
  auto* m = menu();
  if (!m) return;
  if (traits_.cancel_hides_connecting_panel) {
    hide(m->ConnectingPanel);
  } else {
    m->UiUpdateCall("MainMenu");
  }
}

void PartyManager::OnDisconnected(const std::string& cause) {
  // A game that turns this trait off keeps its scene as it is when the connection drops.
  if (!traits_.handles_disconnected) return;
  // Leaving by a button disconnects and loads the hub in one go; the disconnection it caused must
  // not turn that into a reload of this scene.
  if (device().scene_load_requested()) return;
  log().info("Disconnected ({}): reloading the scene", cause);
  device().reload_scene();
}

}  // namespace qb::party
