/*
 * Runs a timed two-player match on each device from messages sent to both. The master sends
 * StartGameRPC, which clears the scores and starts the countdown; begin_play then shows the board
 * and starts the clock. Running totals arrive through AddScoreRPC, which checks them before
 * storing. Each device counts its own seconds, but only the master schedules GameEnded, and
 * on_results hides the board.
 */
#include "games/match3/GamemanagerMatch3.h"

#include <string>

#include "games/match3/Main.h"
#include "party/MenuController.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiRefs.h"

namespace qb::games::match3 {

using platform::RpcTarget;

party::FlowTraits match3_flow() {
  party::FlowTraits t = party::FlowTraits::second_family();
  t.countdown_says_go = true;
  t.results_show_replay_button = false;
  t.results_end_match = true;  // the board goes at the results; its clock and the settling call end there
  return t;
}

GamemanagerMatch3::GamemanagerMatch3() : MatchFlow(match3_flow()) {}

void GamemanagerMatch3::awake() {
  MatchFlow::awake();
  register_instance(this);
  if (auto* v = view()) {
    register_start_rpc("StartGameRPC", this, &GamemanagerMatch3::StartGameRPC);
    v->register_rpc("AddScoreRPC", this, &GamemanagerMatch3::AddScoreRPC);
  }
  if (auto* a = ads()) a->show_banner();
}

int* GamemanagerMatch3::score_of(int player_number) {
  if (player_number == 1) return &Player_1Score;
  if (player_number == 2) return &Player_2Score;
  return nullptr;
}

void GamemanagerMatch3::set_board_shown(bool on) {
  if (platform::GameObject* b = Match3gameplayObject.get()) b->set_active(on);
}

void GamemanagerMatch3::StartGame() {
  if (!is_master()) return;
  if (auto* v = view()) v->rpc("StartGameRPC", RpcTarget::All);
}

void GamemanagerMatch3::StartGameRPC() {
  begin_match();
  if (auto* a = ads()) a->hide_banner();
  // Hidden until begin_play shows it, so that play starts on a newly built board.
  set_board_shown(false);
  Player_1Score = 0;
  Player_2Score = 0;
  UpdatePlayerScore();
  GameEndedbool = false;
  winnerID = 0;
  write_names();
  seconds_left_ = GameTime;
  if (auto* m = menu()) {
    m->UiUpdateCall("Gameplay");
    platform::set_text(m->GameTimeText, std::to_string(GameTime));
  }
  start_routine("InGameCountDown", in_game_countdown());
}

void GamemanagerMatch3::begin_play() {
  // A call outside a running match would otherwise put the board up and start a clock for nothing.
  if (match_state() != MatchState::Playing) return;
  set_board_shown(true);
  start_routine("StartGameTime", StartGameTime());
}

// With GameTime 40 this waits 40 times and writes 39 down to 0, after the 40 that StartGameRPC
// wrote. `seconds_left_` changes only after the wait, so it agrees with the text.
platform::Routine GamemanagerMatch3::StartGameTime() {
  int t = GameTime;
  seconds_left_ = t;
  while (t > 0) {
    --t;
    co_await platform::wait_seconds(1.0f);
    seconds_left_ = t;
    if (auto* m = menu()) platform::set_text(m->GameTimeText, std::to_string(t));
  }
  // This board's time is up: it stops here, and its last total is already on its way.
  if (platform::GameObject* b = Match3gameplayObject.get()) {
    if (auto* board = b->get_component<Main>()) board->freeze();
  }
  if (is_master()) invoke("GameEnded", kSettleSeconds, [this] { GameEnded(); });
}

// Judges by who sent the RPC, not by the number in its arguments. Sender 0 or the local actor is
// this device, so the number must be its own; another sender counts as 1 if master client, else 2.
// An unknown sender is refused, as is a call with no view or network.
bool GamemanagerMatch3::sent_by_player(int playerId) const {
  auto* v = view();
  auto* n = net();
  if (!v || !n) return false;
  const int sender = v->last_sender();
  if (sender == 0 || sender == n->local_actor()) return playerId == local_player_number();
  const platform::Player* p = n->player(sender);
  if (!p) return false;
  return playerId == (p->is_master_client ? 1 : 2);
}

void GamemanagerMatch3::AddScoreLocal(int playerId, int score) {
  if (!scoring_open()) return;
  if (auto* v = view()) v->rpc("AddScoreRPC", RpcTarget::All, playerId, score);
}

// `score` is a total, not a gain: 120 followed by 150 leaves 150. The player number is checked
// first, so score_of cannot return null at the assignment.
void GamemanagerMatch3::AddScoreRPC(int playerId, int score) {
  if (playerId != 1 && playerId != 2) {
    log().warn("AddScoreRPC: player number {} ignored", playerId);
    return;
  }
  if (score < 0 || score > kMaxScore) {
    log().warn("AddScoreRPC: total {} for player {} ignored", score, playerId);
    return;
  }
  if (!sent_by_player(playerId)) {
    log().warn("AddScoreRPC: a total for player {} from another device ignored", playerId);
    return;
  }
  if (!scoring_open()) {
    log().info("AddScoreRPC({}, {}) outside a match: ignored", playerId, score);
    return;
  }
  *score_of(playerId) = score;
  UpdatePlayerScore();
}

void GamemanagerMatch3::UpdatePlayerScore() {
  show_scores();
}

void GamemanagerMatch3::on_results(int winner) {
  winnerID = winner;
  GameEndedbool = true;
  set_board_shown(false);
}

void GamemanagerMatch3::OnPlayerLeftRoom(const platform::Player& player) {
  // Read before the base call, which ends the match and so changes the state.
  const bool was_on = match_state() == MatchState::Playing;
  MatchFlow::OnPlayerLeftRoom(player);
  if (player.is_local || !was_on) return;
  // The stayer has won (the flow has ended the match, its clock with it): no second end.
  GameEndedbool = true;
  set_board_shown(false);
}

void GamemanagerMatch3::SendReplayRequest() {
  request_replay();
}

void GamemanagerMatch3::MainMenu() {
  if (auto* m = menu()) m->Replay();
}

}  // namespace qb::games::match3
