/*
 * Keeps both scores of a match and moves the devices through it by RPC. StartGame on the master
 * sends StartGameRPC, which clears the field, spawns this device's own character and starts the
 * countdown; begin_play then sets the master's spawner going. Score changes are sent to all
 * devices and each applies them to its own copy, but only while scoring_open() holds. The results
 * and the other player's leaving both end in clear_field.
 */
#include "games/dodge/GameManagerDodge.h"

#include "games/dodge/BallSpawner.h"
#include "games/dodge/Ball_Dodge.h"
#include "games/dodge/Player_Dodge.h"
#include "party/DisplayPlayerName.h"
#include "party/MenuController.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiRefs.h"

namespace qb::games::dodge {

using platform::RpcTarget;

namespace {
party::FlowTraits dodge_flow() {
  party::FlowTraits t = party::FlowTraits::second_family();
  t.results_end_match = true;  // the characters and balls go at the results
  return t;
}
}  // namespace

GameManagerDodge::GameManagerDodge() : MatchFlow(dodge_flow()) {}

void GameManagerDodge::awake() {
  MatchFlow::awake();
  register_instance(this);
  // Calls arrive by name, so these strings must match the ones passed to rpc() in StartGame,
  // AddPlayerScore and decreaseScore.
  if (auto* v = view()) {
    register_start_rpc("StartGameRPC", this, &GameManagerDodge::StartGameRPC);
    v->register_rpc("AddScoreRPC", this, &GameManagerDodge::AddScoreRPC);
    v->register_rpc("SocreonbithSides", this, &GameManagerDodge::SocreonbithSides);
  }
  if (auto* a = ads()) a->show_banner();
}

void GameManagerDodge::start() {
  // The spawner object is built active so that its network view registers; it runs only on the
  // master client during a match.
  set_spawner_active(false);
}

void GameManagerDodge::set_spawner_active(bool on) {
  if (platform::GameObject* s = BallSpawnerObject.get()) s->set_active(on);
}

// Maps a player number to its score for the base class; null for a number other than 1 or 2.
int* GameManagerDodge::score_of(int player_number) {
  if (player_number == 1) return &Player_1Score;
  if (player_number == 2) return &Player_2Score;
  return nullptr;
}

void GameManagerDodge::StartGame() {
  if (!is_master()) return;
  if (auto* v = view()) v->rpc("StartGameRPC", RpcTarget::All);
}

void GameManagerDodge::StartGameRPC() {
  begin_match();
  if (auto* a = ads()) a->hide_banner();
  // Comes before the spawn below, since it also hides the name labels that the new characters will
  // show again.
  clear_field();
  Player_1Score = 0;
  Player_2Score = 0;
  GameEndedbool = false;
  UpdatePlayerScore();
  write_names();
  const bool master = is_master();
  // Each device spawns one character and so owns it: the master takes player 1's, the other device
  // player 2's. A missing spawn point falls back to the origin.
  platform::GameObject* spawn = (master ? Player_1Spawn : Player_2Spawn).get();
  const platform::Vec3 at = spawn ? spawn->transform().position() : platform::Vec3{0.0f};
  const std::string& prefab = (master ? Player_1_Prefab : Player_2_Prefab).name;
  auto* n = net();
  if (!n || !n->instantiate(prefab, at, platform::Quat{1.0f, 0.0f, 0.0f, 0.0f})) {
    log().error("Dodge: could not spawn the character '{}'", prefab);
  }
  if (auto* m = menu()) m->UiUpdateCall("Gameplay");
  // OnPlayerLeftRoom stops the routine by this same name.
  start_routine("InGameCountDown", in_game_countdown());
}

void GameManagerDodge::begin_play() {
  GameEndedbool = false;
  // A match that closed during the countdown must not start dropping balls.
  if (!is_master() || !scoring_open()) return;
  // The object must be active before DropBalls, because the drop routine lives only as long as it
  // is.
  set_spawner_active(true);
  if (auto* s = instance<BallSpawner>()) s->DropBalls();
}

void GameManagerDodge::UpdatePlayerScore() {
  show_scores();
}

void GameManagerDodge::AddPlayerScore(int x) {
  if (auto* v = view()) v->rpc("AddScoreRPC", RpcTarget::All, x);
}

// Runs on each device. From 3 and 5, selector 0 gives 4 and 6, selector 2 gives 3 and 6; an
// unknown selector leaves the scores alone but still redraws them.
void GameManagerDodge::AddScoreRPC(int x) {
  // A late call must not change scores that the results already show.
  if (!scoring_open()) {
    log().info("AddScoreRPC({}) after the result: ignored", x);
    return;
  }
  if (x == 2) {
    ++Player_2Score;
  } else if (x == 1) {
    ++Player_1Score;
  } else if (x == 0) {
    ++Player_1Score;
    ++Player_2Score;
  } else {
    log().warn("AddScoreRPC: selector {} changes no score", x);
  }
  UpdatePlayerScore();
}

void GameManagerDodge::decreaseScore(int id) {
  if (auto* v = view()) v->rpc("SocreonbithSides", RpcTarget::All, id);
}

// Takes exactly one point per call and has no floor, so 0 becomes -1.
void GameManagerDodge::SocreonbithSides(int x) {
  if (!scoring_open()) {
    log().info("SocreonbithSides({}) after the result: ignored", x);
    return;
  }
  if (x == 1) {
    --Player_1Score;
  } else if (x == 2) {
    --Player_2Score;
  } else {
    log().warn("SocreonbithSides: player number {} ignored", x);
  }
  UpdatePlayerScore();
}

void GameManagerDodge::on_results(int /*winner*/) {
  GameEndedbool = true;
  clear_field();
}

void GameManagerDodge::OnPlayerLeftRoom(const platform::Player& player) {
  // Read before the base handler runs, so it tells the state at the moment of leaving even if that
  // handler closes the match.
  const bool was_playing = match_state() == MatchState::Playing;
  MatchFlow::OnPlayerLeftRoom(player);
  if (player.is_local || !was_playing) return;
  // The stayer has won: the drop routine, the clock and the countdown stop here, so nothing
  // announces this match a second time.
  stop_routine("InGameCountDown");
  if (auto* m = menu()) platform::hide(m->CountDownTimerObject);
  GameEndedbool = true;
  clear_field();
}

// Runs at a match's start, at its results and when the other player leaves, so it has to cope with
// a field that is already empty.
void GameManagerDodge::clear_field() {
  // The characters and balls were made during the match: they go with its scope.
  set_spawner_active(false);
  // The floating names go with their characters (the next characters show them again).
  if (auto* m = menu()) {
    for (const auto* label : {&m->Player_1_Name_Display, &m->Player_2_Name_Display}) {
      if (auto* l = label->get()) l->game_object().set_active(false);
    }
  }
}

void GameManagerDodge::SendReplayRequest() {
  request_replay();
}

void GameManagerDodge::MainMenu() {
  if (auto* m = menu()) m->Replay();
}

}  // namespace qb::games::dodge
