/*
 * Runs a helix jump match on top of the shared match flow. The master sends StartGameRPC, and on
 * each device that resets the scores, lays out the tower, drops a local ball and starts the
 * countdown, after which begin_play allows swiping. Points travel as AddScoreRPC to both devices,
 * where each copy is checked before it counts. GameEndedbool closes scoring on this device as soon
 * as its ball has landed, ahead of the announced result.
 */
#include "games/helix_jump/GameManagerHelixJump.h"

#include <string>

#include "games/helix_jump/CameraFolowHilexJump.h"
#include "games/helix_jump/HilexBall.h"
#include "games/helix_jump/HilexROD.h"
#include "party/MenuController.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiRefs.h"

namespace qb::games::helix_jump {

using platform::RpcTarget;

party::FlowTraits helix_jump_flow() {
  party::FlowTraits t = party::FlowTraits::second_family();
  t.countdown_says_go = true;
  t.results_show_replay_button = false;
  return t;
}

GameManagerHelixJump::GameManagerHelixJump() : MatchFlow(helix_jump_flow()) {}

void GameManagerHelixJump::awake() {
  MatchFlow::awake();
  register_instance(this);
  if (auto* v = view()) {
    register_start_rpc("StartGameRPC", this, &GameManagerHelixJump::StartGameRPC);
    v->register_rpc("AddScoreRPC", this, &GameManagerHelixJump::AddScoreRPC);
  }
  if (auto* a = ads()) a->show_banner();
}

void GameManagerHelixJump::start() {
  set_swipe_shown(false);
}

// Returns a pointer so that callers can change the score in place; a number other than 1 or 2
// gives null.
int* GameManagerHelixJump::score_of(int player_number) {
  if (player_number == 1) return &Player_1Score;
  if (player_number == 2) return &Player_2Score;
  return nullptr;
}

void GameManagerHelixJump::set_swipe_shown(bool on) {
  if (platform::GameObject* s = SwipeController.get()) s->set_active(on);
}

void GameManagerHelixJump::destroy_balls() {
  // Passing true includes inactive balls, so one that was already switched off is removed too.
  for (HilexBall* b : scene().find_components<HilexBall>(true)) {
    // Out of the physics world at once: the old ball must not touch the new match's triggers.
    b->game_object().set_active(false);
    device().destroy(b->game_object());
  }
  ball_ = {};
}

void GameManagerHelixJump::StartGame() {
  // Only the master sends, so two devices reaching this point still start one match.
  if (!is_master()) return;
  if (auto* v = view()) v->rpc("StartGameRPC", RpcTarget::All);
}

void GameManagerHelixJump::StartGameRPC() {
  begin_match();
  if (auto* a = ads()) a->hide_banner();
  set_swipe_shown(false);
  destroy_balls();
  Player_1Score = 0;
  Player_2Score = 0;
  show_scores();
  GameEndedbool = false;
  winnerID = 0;
  write_names();
  // This match's tower is laid out before its ball appears: the ball falls during the countdown,
  // so it must land on the platforms it will play on.
  if (platform::GameObject* tower = Tower.get()) tower->set_active(true);
  if (auto* rod = instance<HilexROD>()) rod->StartNewgame();

  const platform::Template& prefab = own_number() == 1 ? HelixBallPrefab_p1 : HelixBallPrefab_p2;
  platform::Vec3 at{0.0f};
  platform::Quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  if (platform::GameObject* spawn = HelixBallSpawnPoint.get()) {
    at = spawn->transform().position();
    turn = spawn->transform().rotation();
  }
  // The ball is created locally, not over the network, so each device holds just its own. The
  // camera snaps because easing would show it gliding from where the last match ended.
  if (platform::GameObject* b = device().instantiate(prefab, at, turn)) {
    ball_ = b->ref();
    if (auto* camera = instance<CameraFolowHilexJump>()) {
      camera->Target = ball_;
      camera->snap();
    }
  } else {
    log().error("Helix jump: no ball template '{}'", prefab.name);
  }

  if (auto* m = menu()) {
    m->UiUpdateCall("Gameplay");
    platform::set_text(m->GameTimeText, std::to_string(GameTime));
  }
  start_routine("InGameCountDown", in_game_countdown());
}

void GameManagerHelixJump::begin_play() {
  // The match may have ended during the countdown, and swiping must then stay off.
  if (match_state() != MatchState::Playing) return;
  set_swipe_shown(true);
}

bool GameManagerHelixJump::sent_by_player(int playerId) const {
  auto* v = view();
  auto* n = net();
  if (!v || !n) return false;
  const int sender = v->last_sender();
  // Sender 0 or the local actor means the call was made on this device, so it may only speak for
  // its own number. Any other sender is mapped by role: the master is player 1, the other is 2.
  if (sender == 0 || sender == n->local_actor()) return playerId == own_number();
  const platform::Player* p = n->player(sender);
  if (!p) return false;
  return playerId == (p->is_master_client ? 1 : 2);
}

void GameManagerHelixJump::AddScoreLocal(int playerId, int score) {
  if (!scoring_open()) return;
  if (auto* v = view()) v->rpc("AddScoreRPC", RpcTarget::All, playerId, score);
}

void GameManagerHelixJump::AddScoreRPC(int playerId, int score) {
  // This check comes first because score_of returns null for other numbers and its result is
  // dereferenced below.
  if (playerId != 1 && playerId != 2) {
    log().warn("AddScoreRPC: player number {} ignored", playerId);
    return;
  }
  if (score != 1) {
    log().warn("AddScoreRPC: {} points for player {} ignored (a platform is worth 1)", score, playerId);
    return;
  }
  if (!sent_by_player(playerId)) {
    log().warn("AddScoreRPC: a point for player {} from another device ignored", playerId);
    return;
  }
  // After the announcement the scores shown are the settled ones.
  if (match_state() != MatchState::Playing) {
    log().info("AddScoreRPC({}, {}) after the result: ignored", playerId, score);
    return;
  }
  *score_of(playerId) += score;
  show_scores();
}

void GameManagerHelixJump::GameEnded() {
  // The flag makes a second landing, or one after the result, do nothing.
  if (GameEndedbool || match_state() != MatchState::Playing) return;
  GameEndedbool = true;
  MatchFlow::GameEnded();
}

void GameManagerHelixJump::on_results(int winner) {
  winnerID = winner;
  GameEndedbool = true;
  set_swipe_shown(false);
}

void GameManagerHelixJump::OnPlayerLeftRoom(const platform::Player& player) {
  // Read before the base call, which may itself end the match and change the state.
  const bool was_on = match_state() == MatchState::Playing;
  MatchFlow::OnPlayerLeftRoom(player);
  if (player.is_local || !was_on) return;
  // The stayer has won: this ball can no longer end or score in this match.
  GameEndedbool = true;
  set_swipe_shown(false);
}

void GameManagerHelixJump::SendReplayRequest() {
  request_replay();
}

void GameManagerHelixJump::MainMenu() {
  if (auto* m = menu()) m->Replay();
}

}  // namespace qb::games::helix_jump
