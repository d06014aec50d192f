/*
 * Runs a two-player answering match on top of MatchFlow. The master's StartGame broadcasts
 * StartGameRPC, on which each device clears the old figures and scores, spawns its own figure and
 * starts the countdown. An answer travels from CheckAnswer to ValidateAnswer on both devices, and
 * each applies the same rule to its own copy of the scores, so the scores themselves are not sent.
 * winner_ holds the shown result, which lets a late answer still rewrite the result line.
 */
#include "games/tower/GameManagerTower.h"

#include <string>

#include "games/tower/CameraFollow_Tower.h"
#include "games/tower/MainMenuTower.h"
#include "games/tower/Player_Tower.h"
#include "games/tower/PointsContainer.h"
#include "party/MenuController.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiRefs.h"

namespace qb::games::tower {

using platform::hide;
using platform::RpcTarget;
using platform::shown;

namespace {
// Takes the second_family preset and changes nothing but how the result is announced.
party::FlowTraits tower_flow() {
  party::FlowTraits t = party::FlowTraits::second_family();
  t.announce = party::FlowTraits::Announce::ByWinner;
  return t;
}

// The answer keys, in answer order: 1 "O", 2 "X", 3 "W", 4 "Z".
constexpr const char* kAnswerKeys[] = {"o", "x", "w", "z"};
}  // namespace

GameManagerTower::GameManagerTower() : MatchFlow(tower_flow()) {}

void GameManagerTower::awake() {
  MatchFlow::awake();
  register_instance(this);
  if (auto* v = view()) {
    register_start_rpc("StartGameRPC", this, &GameManagerTower::StartGameRPC);
    v->register_rpc("ValidateAnswer", this, &GameManagerTower::ValidateAnswer);
  }
  if (auto* a = ads()) a->show_banner();
}

void GameManagerTower::update() {
  auto* m = instance<MainMenuTower>();
  // The keys work only while the answer buttons are showing, so hiding that panel also turns off
  // the keyboard.
  if (!m || !shown(m->OptionsButtonsPanel)) return;
  const auto* input = device().subsystem<platform::Input>();
  if (!input) return;
  for (int i = 0; i < 4; ++i) {
    // Answers count from 1 and the array from 0: "w" is at index 2 and sends answer 3. Two keys
    // pressed in the same frame send two answers.
    if (input->key_down(kAnswerKeys[i])) CheckAnswer(i + 1);
  }
}

void GameManagerTower::StartGame() {
  if (auto* a = ads()) a->hide_banner();
  auto* n = net();
  // Both devices may call this, but only a master inside a room goes further, so a match is
  // started once.
  if (!n || !n->in_room() || !is_master()) return;
  // Sent before the points are set up, because StartGameRPC hides the answer buttons until the
  // symbols arrive; in the other order it could hide them after their arrival.
  if (auto* v = view()) v->rpc("StartGameRPC", RpcTarget::All);
  if (auto* points = instance<PointsContainer>()) points->InitPoints();
}

void GameManagerTower::StartGameRPC() {
  begin_match();
  winner_ = 0;
  if (auto* a = ads()) a->hide_banner();
  // Must come before the new figure is spawned, as it removes every figure this device holds.
  destroy_figures();
  Player_1Score = 0;
  Player_2Score = 0;
  GameEndedbool = false;
  UpdatePlayerScore();
  write_names();
  auto* m = instance<MainMenuTower>();
  if (m) hide(m->OptionsButtonsPanel);  // until this match's symbols arrive
  const bool master = is_master();
  // The master is player 1 and the other device player 2. Each spawns only its own figure, at the
  // origin if its spawn point is not set.
  const platform::Template& figure = master ? Player_1_Prefab : Player_2_Prefab;
  platform::GameObject* spawn = (master ? Player_1Spawn : Player_2Spawn).get();
  const platform::Vec3 at = spawn ? spawn->transform().position() : platform::Vec3{0.0f};
  const platform::Quat turn = platform::quat_from_euler_deg({-45.0f, 0.0f, 0.0f});
  auto* n = net();
  if (!n || !n->instantiate(figure.name, at, turn))
    log().error("Tower: could not spawn the figure '{}'", figure.name);
  if (m) m->UiUpdateCall("Gameplay");
  start_routine("CountDown", in_game_countdown());
}

void GameManagerTower::begin_play() {
  GameEndedbool = false;
}

void GameManagerTower::CheckAnswer(int x) {
  if (match_state() != MatchState::Playing) return;
  // Sent to All so that the answering device scores through the same path as the other one and the
  // two stay equal.
  if (auto* v = view()) v->rpc("ValidateAnswer", RpcTarget::All, local_player_number(), x);
}

void GameManagerTower::ValidateAnswer(int playerID, int AnswerOption) {
  if (playerID != 1 && playerID != 2) {
    log().warn("Tower: answer for player {} refused: no such player", playerID);
    return;
  }
  // Stops one player from answering for the other. A sender number of 0 means the sender could not
  // be determined, and such an answer passes this check.
  if (const int from = sender_number(); from != 0 && from != playerID) {
    log().warn("Tower: answer for player {} refused: sent by player {}", playerID, from);
    return;
  }
  if (AnswerOption < 1 || AnswerOption > 4) {
    log().warn("Tower: answer {} of player {} refused: not 1 to 4", AnswerOption, playerID);
    return;
  }
  // Only Idle and Ended are refused. Any other state is let through, which is how an answer that
  // arrives late can still count.
  if (match_state() == MatchState::Idle || match_state() == MatchState::Ended) {
    log().info("Tower: answer of player {} ignored: no match", playerID);
    return;
  }
  Player_Tower* figure = figure_of(playerID);
  auto* points = instance<PointsContainer>();
  if (!figure || !points) {
    log().warn("Tower: answer of player {} ignored: no figure yet", playerID);
    return;
  }
  // A missing step counts as a wrong answer. Right adds one point and wrong takes one away with no
  // floor, so a wrong first answer leaves the score at -1.
  const TowerPoint* step = points->step(figure->TargetPointindex);
  const bool right = step && step->CorrectAnswer == AnswerOption;
  log().debug("Tower: player {} answered {} on step {}: {}", playerID, AnswerOption, figure->TargetPointindex,
              right ? "right" : "wrong");
  (playerID == 1 ? Player_1Score : Player_2Score) += right ? 1 : -1;
  figure->AnswerAccepted(right);
  UpdatePlayerScore();
}

void GameManagerTower::UpdatePlayerScore() {
  show_scores();
  // An answer already on its way when the result showed still counts on both devices: the result
  // line follows it, so both devices end with the same scores.
  if (result_already_shown() && winner_ != 0) {
    if (auto* m = menu()) platform::set_text(m->ResultsText, results_text(winner_));
  }
}

// Null for any number other than 1 or 2, so the result must be checked before use.
int* GameManagerTower::score_of(int player_number) {
  if (player_number == 1) return &Player_1Score;
  if (player_number == 2) return &Player_2Score;
  return nullptr;
}

void GameManagerTower::on_results(int winner) {
  GameEndedbool = true;
  winner_ = winner;
  if (auto* m = instance<MainMenuTower>()) hide(m->OptionsButtonsPanel);
}

// Adds a line for each player below the base text, for example "Ann  3" and then "Bob  -1".
std::string GameManagerTower::results_text(int winner) {
  std::string line = MatchFlow::results_text(winner);
  for (int p = 1; p <= 2; ++p) {
    line += "\n" + player_name(p) + "  " + std::to_string(p == 1 ? Player_1Score : Player_2Score);
  }
  return line;
}

void GameManagerTower::OnPlayerLeftRoom(const platform::Player& player) {
  MatchFlow::OnPlayerLeftRoom(player);
  // The one who stays has won: nothing is left to answer.
  if (!player.is_local) {
    if (auto* m = instance<MainMenuTower>()) hide(m->OptionsButtonsPanel);
  }
}

void GameManagerTower::SendReplayRequest() {
  request_replay();
}

void GameManagerTower::MainMenu() {
  if (auto* n = net()) n->disconnect();
}

// Returns the remembered figure while it exists. Otherwise it searches the scene by owner number
// and remembers what it finds, so a figure that was never registered is found too. Any number but
// 1 uses player 2's slot, so callers must pass 1 or 2; null means the figure has not appeared yet.
Player_Tower* GameManagerTower::figure_of(int player_number) {
  Ref<Player_Tower>& known = player_number == 1 ? Player_1 : Player_2;
  if (Player_Tower* f = known.get()) return f;
  for (Player_Tower* f : scene().find_components<Player_Tower>(true)) {
    if (f->owner_number() == player_number) {
      known = f->ref<Player_Tower>();
      return f;
    }
  }
  return nullptr;
}

void GameManagerTower::register_figure(int player_number, Player_Tower& figure) {
  if (player_number != 1 && player_number != 2) return;
  (player_number == 1 ? Player_1 : Player_2) = figure.ref<Player_Tower>();
}

// Turns the last sender into a player number: the master is 1 and anyone else 2, which fits a room
// of two. It is meaningful only while an RPC is being handled.
int GameManagerTower::sender_number() const {
  auto* v = view();
  auto* n = net();
  if (!v || !n) return 0;
  const platform::Player* p = n->player(v->last_sender());
  if (!p) return 0;
  return p->is_master_client ? 1 : 2;
}

void GameManagerTower::destroy_figures() {
  // Each device removes every figure it holds: its own (the relay then forgets it) and its copy of
  // the other's, which the other device replaces with the new match's figure.
  for (Player_Tower* f : scene().find_components<Player_Tower>(true))
    device().destroy_immediate(f->game_object());
  // Emptying both slots makes figure_of search again for the new match's figures, and the camera
  // is let go so that it does not keep a destroyed target.
  Player_1 = {};
  Player_2 = {};
  if (auto* c = instance<CameraFollow_Tower>()) c->set_target(nullptr);
}

}  // namespace qb::games::tower
