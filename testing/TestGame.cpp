/*
 * Plays a minimal two-player match in two styles on top of the shared party code and builds the
 * scenes that host them. Menu, party and game manager register themselves in awake and find each
 * other by type, so each lookup is checked for null. The party's start_match hands over to the
 * scene's manager, which starts the match on the devices through an RPC to All. The start handler
 * resets the scores and runs the countdown, and begin_play starts the clock. Online that clock
 * runs on the master alone, so the end is decided in one place.
 */
#include "testing/TestGame.h"

#include "party/OnlineMenus.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiRefs.h"
#include "shell/ShareAndRate.h"
#include "shell/Soundmanager.h"
#include "shell/ProfileKeys.h"

namespace qb::testing {

using namespace qb::platform;

// --- menu and party manager -------------------------------------------------------------------------

void TestMenu::awake() {
  MenuController::awake();
  // This is what lets test_menu find the menu through instance<TestMenu>().
  register_as(this);
}

// The connection is cancelled before the scene is changed, while the party object can still be
// found.
void TestMenu::Replay() {
  if (auto* pm = instance<TestParty>()) pm->CancelConnection();
  device().load_scene(0);
}

// Does nothing in a second family scene, which has no FirstFamilyManager and no single-player
// game.
void TestMenu::start_single_player() {
  if (auto* g = scene().find_component<FirstFamilyManager>()) g->StartGame();
}

void TestParty::awake() {
  PartyManager::awake();
  register_instance(this);
}

// A scene holds one of the two managers, so one lookup fails and only the other family's start
// runs.
void TestParty::start_match() {
  if (auto* g = instance<FirstFamilyManager>()) g->StartGame_MP();
  if (auto* g = instance<SecondFamilyManager>()) g->StartGame();
}

// --- first family ---------------------------------------------------------------------------------

party::FlowTraits first_family_traits() {
  party::FlowTraits t;
  t.family = party::FlowTraits::Family::First;
  t.request_clears = party::FlowTraits::RequestClears::GameplayAndResults;
  t.after_reject = party::FlowTraits::AfterReject::DelayedDisconnect;
  t.on_rejected = party::FlowTraits::OnRejected::DisconnectAtOnce;
  t.reload_on_disconnect = true;
  return t;
}
// `announce` is the one trait in which the two second family scenes differ: the result is settled
// either by the scores or by a winner's number.
party::FlowTraits second_family_traits(party::FlowTraits::Announce announce) {
  party::FlowTraits t;
  t.family = party::FlowTraits::Family::Second;
  t.request_clears = party::FlowTraits::RequestClears::ResultPanels;
  t.after_reject = party::FlowTraits::AfterReject::DelayedDisconnect;
  t.on_rejected = party::FlowTraits::OnRejected::RejectionPanel;
  t.announce = announce;
  t.other_leaving_wins = true;
  t.results_show_replay_button = true;
  return t;
}

namespace {
TestMenu* test_menu(const Component& c) { return c.instance<TestMenu>(); }
}  // namespace

FirstFamilyManager::FirstFamilyManager() : MatchFlow(first_family_traits()) {}

void FirstFamilyManager::awake() {
  MatchFlow::awake();
  register_instance(this);
  // The name must match the one StartGame_MP sends, and GameOver below must match the one
  // match_clock sends.
  register_start_rpc("StartGame", this, &FirstFamilyManager::StartGame);
  if (auto* v = view()) v->register_rpc("GameOver", this, &FirstFamilyManager::GameOver);
}

void FirstFamilyManager::start() {
  if (auto* a = ads()) a->show_banner();
}

void FirstFamilyManager::StartGame_MP() {
  // All includes the sender, so this device starts through the same handler as the other.
  if (auto* v = view()) v->rpc("StartGame", RpcTarget::All);
}

// Serves both as the RPC handler and as the direct start of a single-player game.
void FirstFamilyManager::StartGame() {
  auto* m = test_menu(*this);
  if (!m) return;
  begin_match();
  // Read again at each start, because the other methods branch on it and a scene can go from a
  // solo game to an online one.
  IsMP = shell::online(device().settings());
  if (auto* a = ads()) a->hide_banner();
  Player_1_Score = 0;
  Player_2_Score = 0;
  show_scores();
  if (IsMP) {
    write_names_by_actor(m->Player_1_NameText, m->Player_2_NameText);
    m->UiUpdateCall("Gameplay");
  }
  ++starts;
  start_routine("countdown", in_game_countdown());
}

void FirstFamilyManager::begin_play() {
  // Offline there is no master to ask. Online a second clock would announce the end a second time.
  if (!IsMP || is_master()) start_routine("clock", match_clock());
}

Routine FirstFamilyManager::match_clock() {
  co_await wait_seconds(match_seconds);
  if (!IsMP) {
    GameOver();
  } else if (auto* v = view()) {
    v->rpc("GameOver", RpcTarget::All);
  }
}

// A solo game shows its own score and returns before the online result code. Online, the check for
// a result already shown keeps a repeated call from showing it again.
void FirstFamilyManager::GameOver() {
  auto* m = test_menu(*this);
  if (!m) return;
  if (!IsMP) {
    show(m->ResultsPanel);
    set_text(m->ResultsText, "Your Score Is \n" + std::to_string(Player_1_Score));
    return;
  }
  if (result_already_shown()) return;
  show(m->ResultsPanel);
  show_result(Player_1_Score, Player_2_Score);
}

// Online a new match needs the other player's consent, so it is requested instead of started.
void FirstFamilyManager::Restartgame() {
  if (IsMP) {
    request_replay();
  } else {
    StartGame();
  }
}

void FirstFamilyManager::MainMenu() {
  if (!IsMP) {
    device().reload_scene();
  } else if (auto* n = net()) {
    // Online only the connection is dropped here; first_family_traits sets reload_on_disconnect
    // for what follows.
    n->disconnect();
  }
}

// Online the point goes through the shared score call under this player's number. Offline it is
// always player 1's, the score GameOver shows.
void FirstFamilyManager::Score() {
  if (IsMP) {
    AddScoreMP(local_player_number(), 1);
  } else {
    ++Player_1_Score;
    show_scores();
  }
}

// Gives null for any number but 1 and 2, so callers must check the result.
int* FirstFamilyManager::score_of(int player) {
  return player == 1 ? &Player_1_Score : player == 2 ? &Player_2_Score : nullptr;
}

void FirstFamilyManager::show_scores() {
  if (auto* m = test_menu(*this)) {
    set_text(m->Player_1_TimeText, std::to_string(Player_1_Score));
    set_text(m->Player_2_TimeText, std::to_string(Player_2_Score));
  }
}

// --- second family --------------------------------------------------------------------------------

SecondFamilyManager::SecondFamilyManager() : MatchFlow(second_family_traits(party::FlowTraits::Announce::ByScores)) {}

void SecondFamilyManager::awake() {
  MatchFlow::awake();
  register_instance(this);
  register_start_rpc("StartGameRPC", this, &SecondFamilyManager::StartGameRPC);
  if (auto* v = view()) v->register_rpc("AddScoreRPC", this, &SecondFamilyManager::AddScoreRPC);
  if (auto* a = ads()) a->show_banner();
}

void SecondFamilyManager::start() {}

void SecondFamilyManager::StartGame() {
  // start_match may reach this on either device; only the master's call sends the RPC, so a match
  // is not started twice.
  if (!is_master()) return;
  if (auto* v = view()) v->rpc("StartGameRPC", RpcTarget::All);
}

void SecondFamilyManager::StartGameRPC() {
  auto* m = test_menu(*this);
  if (!m) return;
  if (auto* a = ads()) a->hide_banner();
  Player_1Score = 0;
  Player_2Score = 0;
  show_scores();
  write_names(m->Player_1_NameText, m->Player_2_NameText);
  m->UiUpdateCall("Gameplay");
  // Counted after the menu check, so a call that finds no menu does not count as a start.
  ++starts;
  start_routine("countdown", in_game_countdown());
}

void SecondFamilyManager::begin_play() {
  // on_results sets this flag, so it has to be cleared again for a replay.
  GameEndedbool = false;
  if (is_master()) start_routine("clock", match_clock());
}

Routine SecondFamilyManager::match_clock() {
  co_await wait_seconds(match_seconds);
  if (flow_traits().announce == party::FlowTraits::Announce::ByWinner) {
    // Player 2 needs strictly more points, so a tie goes to player 1: 3 to 3 gives 1, 3 to 4 gives
    // 2.
    GameEnded(Player_2Score > Player_1Score ? 2 : 1);
  } else {
    GameEnded();
  }
}

// When the winner is announced by number, the device that finishes names itself, whatever the
// scores are. Otherwise the scores decide.
void SecondFamilyManager::Finish() {
  if (flow_traits().announce == party::FlowTraits::Announce::ByWinner) {
    GameEnded(local_player_number());
  } else {
    GameEnded();
  }
}

void SecondFamilyManager::on_results(int) {
  GameEndedbool = true;
  ++results;
  // A match ended early through Finish would otherwise be ended again when its time runs out.
  stop_routine("clock");
}

int* SecondFamilyManager::score_of(int player) {
  return player == 1 ? &Player_1Score : player == 2 ? &Player_2Score : nullptr;
}

void SecondFamilyManager::show_scores() {
  if (auto* m = test_menu(*this)) {
    set_text(m->Player_1_TimeText, std::to_string(Player_1Score));
    set_text(m->Player_2_TimeText, std::to_string(Player_2Score));
  }
}

void SecondFamilyManager::AddScoreRPC(int player) {
  if (player == 1) {
    ++Player_1Score;
  } else if (player == 2) {
    ++Player_2Score;
  } else {
    // The scores stay as they are, and the number is logged instead of being counted for someone.
    log().warn("AddScoreRPC: player number {} ignored", player);
  }
  show_scores();
}

void SecondFamilyManager::SendReplayRequest() { request_replay(); }

void SecondFamilyManager::Score() {
  // The point is not added here as well: All runs the handler on this device too, and it would
  // count twice.
  if (auto* v = view()) v->rpc("AddScoreRPC", RpcTarget::All, local_player_number());
}

// --- scenes ---------------------------------------------------------------------------------------

namespace {

// Builds one scene for either manager type. The view ids 1 and 2 are fixed, so that the same
// objects on two devices share an id and their RPCs meet.
template <class Manager>
void build(Scene& scene, party::MenuTraits traits, party::FlowTraits flow, party::PartyTraits party_traits,
           const char* title) {
  scene.create_object("Main Camera").add_component<Camera>();
  scene.create_object("ShareAndRate").add_component<shell::ShareAndRate>();
  GameObject& gm = scene.create_object("GameManager");
  gm.add_component<NetworkView>().view_id = 1;
  auto& game = gm.add_component<Manager>(flow);
  GameObject& nm = scene.create_object("NetworkManager");
  nm.add_component<NetworkView>().view_id = 2;
  auto& party = nm.add_component<TestParty>(party_traits);
  auto& menu = scene.create_object("MenuController").add_component<TestMenu>(traits);

  party::OnlineMenuOptions options;
  options.title = title;
  options.tagline = "Score more points than your friend";
  options.single_player = std::is_same_v<Manager, FirstFamilyManager>;
  // The callback holds a checked reference, not a pointer, since the button may be pressed after
  // the manager is gone.
  options.replay = [g = game.template ref<Manager>()] {
    if (!g) return;
    // Has to be decided at compile time, because each manager lacks the other's replay method.
    if constexpr (std::is_same_v<Manager, FirstFamilyManager>) {
      g->Restartgame();
    } else {
      g->SendReplayRequest();
    }
  };
  const party::OnlineMenus menus = party::build_online_menus(scene, menu, party, game, options);
  // The labels and buttons sit on the gameplay screen, so they can only be added once the shared
  // menus are built.
  GameObject& hud = *menus.game_play_screen;
  menu.Player_1_NameText = ui::text(hud, "Player_1_NameText", Placement::at(Anchor::TopLeft, {300, 50}), "").ref<Text>();
  menu.Player_2_NameText = ui::text(hud, "Player_2_NameText", Placement::at(Anchor::TopRight, {300, 50}), "").ref<Text>();
  menu.Player_1_TimeText = ui::text(hud, "Player_1_TimeText", Placement::at(Anchor::TopLeft, {300, 50}, {0, 60}), "").ref<Text>();
  menu.Player_2_TimeText = ui::text(hud, "Player_2_TimeText", Placement::at(Anchor::TopRight, {300, 50}, {0, 60}), "").ref<Text>();
  ui::button(hud, "ScoreButton", Placement::centered(300, 120), "Score", [g = game.template ref<Manager>()] {
    if (g) g->Score();
  });
  // FirstFamilyManager has no Finish, so this block must be left out at compile time for it.
  if constexpr (std::is_same_v<Manager, SecondFamilyManager>) {
    ui::button(hud, "FinishButton", Placement::centered(300, 120, 0, 160), "Finish",
               [g = game.template ref<Manager>()] {
                 if (g) g->Finish();
               });
  }
}

}  // namespace

// The builder runs later, when the scene is loaded, so the traits are captured by value;
// references to these parameters would dangle by then.
void register_test_scene(SceneRegistry& registry, int build_index, TestFamily family, party::FlowTraits flow,
                         party::MenuTraits menu, party::PartyTraits party) {
  if (family == TestFamily::First) {
    registry.add(build_index, "Test first family", [flow, menu, party](Scene& s) {
      build<FirstFamilyManager>(s, menu, flow, party, "First family");
    });
  } else {
    registry.add(build_index, "Test second family", [flow, menu, party](Scene& s) {
      build<SecondFamilyManager>(s, menu, flow, party, "Second family");
    });
  }
}

void register_test_game(SceneRegistry& registry) {
  register_test_scene(registry, kFirstFamilyScene, TestFamily::First, first_family_traits());
  party::MenuTraits second;
  // Set for both second family scenes; the first family scene keeps the default menu traits.
  second.main_menu_disconnects = true;
  register_test_scene(registry, kSecondFamilyScene, TestFamily::Second,
                      second_family_traits(party::FlowTraits::Announce::ByScores), second);
  register_test_scene(registry, kSecondFamilyByWinnerScene, TestFamily::Second,
                      second_family_traits(party::FlowTraits::Announce::ByWinner), second);
}

}  // namespace qb::testing
