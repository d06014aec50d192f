/*
 * Runs a two-player lap race on top of the shared match flow. The master client's start RPC makes
 * each device reset its scores, spawn its own car and start the countdown; the controls open when
 * play begins. A car reports a lap through an RPC to All, so each device keeps its own count,
 * checks who sent the lap and ends the match at kLapsToWin. GameEndedbool keeps NewLap from ending
 * a match twice, and the controls object's active state is also the gate for driving.
 */
#include "games/racer/GameManager_Racer.h"

#include <string>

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

namespace qb::games::racer {

using platform::RpcTarget;

namespace {
party::FlowTraits racer_flow() {
  party::FlowTraits t = party::FlowTraits::second_family();
  t.countdown_says_go = true;
  t.results_end_match = true;  // the cars go at the results
  // The results keep the replay request button (second family's preset), so a rematch can be asked for.
  return t;
}
}  // namespace

GameManager_Racer::GameManager_Racer() : MatchFlow(racer_flow()) {}

void GameManager_Racer::awake() {
  MatchFlow::awake();
  register_instance(this);
  if (auto* v = view()) {
    register_start_rpc("StartGameRPC", this, &GameManager_Racer::StartGameRPC);
    v->register_rpc("NewLap", this, &GameManager_Racer::NewLap);
  }
  if (auto* a = ads()) a->show_banner();
}

void GameManager_Racer::start() {
  set_controls(false);
}

void GameManager_Racer::set_controls(bool on) {
  if (platform::GameObject* s = SwipeController.get()) s->set_active(on);
}

// CarController asks this before it reads any input, so hiding the stick shuts off the arrow keys
// too. Without a controls object driving stays closed.
bool GameManager_Racer::driving_open() const {
  const platform::GameObject* s = SwipeController.get();
  return s && s->active_in_hierarchy() && match_state() == MatchState::Playing;
}

// Null for a number other than 1 or 2; NewLap checks the range before it dereferences the result.
int* GameManager_Racer::score_of(int player_number) {
  if (player_number == 1) return &Player_1Score;
  if (player_number == 2) return &Player_2Score;
  return nullptr;
}

void GameManager_Racer::StartGame() {
  if (!is_master()) return;
  if (auto* v = view()) v->rpc("StartGameRPC", RpcTarget::All);
}

void GameManager_Racer::StartGameRPC() {
  begin_match();
  if (auto* a = ads()) a->hide_banner();
  set_controls(false);
  hide_name_labels();
  Player_1Score = 0;
  Player_2Score = 0;
  UpdatePlayerScore();
  GameEndedbool = false;
  write_names();
  const bool master = is_master();
  // Each device spawns one car: the master takes player 1's prefab and place, the other device
  // player 2's. A missing spawn point falls back to the origin.
  platform::GameObject* spawn = (master ? Player_1Spawn : Player_2Spawn).get();
  const platform::GameObject* facing = Player_1Spawn.get();  // both cars take player 1's rotation
  const platform::Vec3 at = spawn ? spawn->transform().position() : platform::Vec3{0.0f};
  const platform::Quat rotation = facing ? facing->transform().rotation() : platform::Quat{1.0f, 0.0f, 0.0f, 0.0f};
  const std::string& prefab = (master ? Player_1_Prefab : Player_2_Prefab).name;
  auto* n = net();
  if (!n || !n->instantiate(prefab, at, rotation)) log().error("Racer: could not spawn the car '{}'", prefab);
  if (auto* m = menu()) {
    m->UiUpdateCall("Gameplay");
    platform::set_text(m->GameTimeText, std::to_string(GameTime));
  }
  start_routine("InGameCountDown", in_game_countdown());
}

void GameManager_Racer::begin_play() {
  // If scoring has already closed when play begins, the controls stay hidden.
  if (scoring_open()) set_controls(true);
}

void GameManager_Racer::UpdatePlayerScore() {
  show_scores();
}

void GameManager_Racer::report_lap(int playerNumber) {
  if (auto* v = view()) v->rpc("NewLap", RpcTarget::All, playerNumber);
}

bool GameManager_Racer::sent_by_player(int playerNumber) const {
  auto* v = view();
  auto* n = net();
  if (!v || !n) return false;
  const int sender = v->last_sender();
  // Sender 0 counts as this device, so just the local number passes. Another sender must match its
  // role: a lap for player 2 sent by the master client compares 2 with 1 and is refused, as is a
  // sender the network service does not know.
  if (sender == 0 || sender == n->local_actor()) return playerNumber == local_player_number();
  const platform::Player* p = n->player(sender);
  return p && playerNumber == (p->is_master_client ? 1 : 2);
}

void GameManager_Racer::NewLap(int playerNumber) {
  if (playerNumber != 1 && playerNumber != 2) {
    log().warn("NewLap: player number {} ignored", playerNumber);
    return;
  }
  if (!sent_by_player(playerNumber)) {
    log().warn("NewLap: a lap of player {} from the other device's car ignored", playerNumber);
    return;
  }
  if (!scoring_open()) {
    // The result already shows the settled counts; a lap behind it would contradict them.
    log().info("NewLap({}) after the result: ignored", playerNumber);
    return;
  }
  // Counted before the check, so the lap that reaches kLapsToWin ends the match itself.
  ++*score_of(playerNumber);
  if (Player_1Score >= kLapsToWin || Player_2Score >= kLapsToWin) {
    if (!GameEndedbool) {
      GameEndedbool = true;
      GameEnded();
    }
  }
  UpdatePlayerScore();
}

void GameManager_Racer::on_results(int winner) {
  winnerID = winner;
  GameEndedbool = true;
  set_controls(false);
  hide_name_labels();
}

void GameManager_Racer::OnPlayerLeftRoom(const platform::Player& player) {
  // Read before the base call, which ends the match; read afterwards, the state might no longer
  // show that a race was on.
  const bool was_playing = match_state() == MatchState::Playing;
  MatchFlow::OnPlayerLeftRoom(player);
  if (player.is_local || !was_playing) return;
  // The stayer has won (the flow has ended the match, its cars and countdown with it): the race
  // stops here and nothing announces it again.
  GameEndedbool = true;
  set_controls(false);
  hide_name_labels();
}

// The cars go with the match's scope; the labels are the HUD's and stay, hidden.
void GameManager_Racer::hide_name_labels() {
  if (auto* m = menu()) {
    for (const auto* label : {&m->Player_1_Name_Display, &m->Player_2_Name_Display}) {
      if (auto* l = label->get()) l->game_object().set_active(false);
    }
  }
}

void GameManager_Racer::SendReplayRequest() {
  request_replay();
}

void GameManager_Racer::MainMenu() {
  if (auto* m = menu()) m->Replay();
}

}  // namespace qb::games::racer
