/*
 * Runs a match on each device: start, play, score, clock and end. The master's StartGame reaches
 * every device as an RPC, and StartGameRPC resets the state, spawns that device's own monster and
 * starts the countdown; begin_play then sets the road, the waves and the clock going. Points
 * travel as RPCs too, and AddScore checks each one before counting it. Each device shows a clock,
 * but only the master's ends the match. Results and a player's leaving both finish through
 * clear_field.
 */
#include "games/monster_road/GameManagerMonsterRoad.h"

#include <algorithm>
#include <string>

#include "games/monster_road/BallsSpawner_MonsterRoad.h"
#include "games/monster_road/PlayerMonsterRoad.h"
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

namespace qb::games::monster_road {

using platform::RpcTarget;

namespace {
party::FlowTraits monster_road_flow() {
  party::FlowTraits t = party::FlowTraits::second_family();
  t.results_banner_on_master_only = true;
  t.results_end_match = true;  // the monsters go at the results
  return t;
}
// The monsters stand tipped toward the camera.
const platform::Quat kMonsterTurn = platform::quat_from_euler_deg({-45.0f, 0.0f, 0.0f});
}  // namespace

GameManagerMonsterRoad::GameManagerMonsterRoad() : MatchFlow(monster_road_flow()) {}

void GameManagerMonsterRoad::awake() {
  MatchFlow::awake();
  register_instance(this);
  if (auto* v = view()) {
    // These names must match the strings that StartGame and SendScore pass to rpc, or the calls
    // would find no handler.
    register_start_rpc("StartGameRPC", this, &GameManagerMonsterRoad::StartGameRPC);
    v->register_rpc("AddScore", this, &GameManagerMonsterRoad::AddScore);
  }
  if (auto* a = ads()) a->show_banner();
}

void GameManagerMonsterRoad::start() {
  if (auto* s = SwipeController.get()) s->set_active(false);
}

void GameManagerMonsterRoad::update() {
  // Every device speeds its own road up; it stops at the top speed.
  if (!scoring_open() || MonsterRoadSpeed >= kTopSpeed) return;
  // The clamp makes the speed land exactly on kTopSpeed, after which the test above ends the work
  // early.
  MonsterRoadSpeed = std::min(kTopSpeed, MonsterRoadSpeed + device().time().delta_time * kSpeedUp);
}

void GameManagerMonsterRoad::StartGame() {
  if (!is_master()) return;
  // The target includes the master itself, so it starts through the same handler as the other
  // device.
  if (auto* v = view()) v->rpc("StartGameRPC", RpcTarget::All);
}

void GameManagerMonsterRoad::StartGameRPC() {
  begin_match();
  if (auto* a = ads()) a->hide_banner();
  // Stops the last match's clock and waves before the state is reset, so an old clock cannot run
  // on into the new match.
  clear_field();
  play_started_ = false;
  GameEndedbool = false;
  winnerID = 0;
  MonsterRoadSpeed = kStartSpeed;
  Player_1Score = 0;
  Player_2Score = 0;
  UpdatePlayerScore();
  write_names();
  // The number fixed when the match began: a master switch after a leave does not swap the players.
  const bool master = own_number() == 1;
  platform::GameObject* spawn = (master ? Player_1Spawn : Player_2Spawn).get();
  const platform::Vec3 at = spawn ? spawn->transform().position() : platform::Vec3{0.0f};
  const std::string& prefab = (master ? Player_1_Prefab : Player_2_Prefab).name;
  auto* n = net();
  // Each device creates only its own monster; the other player's comes from the other device.
  if (!n || !n->instantiate(prefab, at, kMonsterTurn)) log().error("Monster road: could not spawn '{}'", prefab);
  if (auto* m = menu()) {
    m->UiUpdateCall("Gameplay");
    platform::set_text(m->GameTimeText, std::to_string(GameTime));
  }
  start_routine("InGameCountDown", in_game_countdown());
}

void GameManagerMonsterRoad::begin_play() {
  // The match may have ended during the countdown, for example because a player left; without this
  // check the waves and the clock would start after the result.
  if (match_state() != MatchState::Playing) return;
  GameEndedbool = false;
  play_started_ = true;
  if (auto* r = instance<MonsterRoadMovement>()) r->ResetRoad();
  if (auto* s = instance<BallsSpawner_MonsterRoad>()) s->StartSpaening(1);
  if (auto* s = SwipeController.get()) s->set_active(true);
  start_routine("StartGameTime", StartGameTime());
}

// Counts down before each wait and shows the number after it: with a GameTime of 3 the text goes
// to 2, 1 and 0 after one, two and three seconds. The starting value was already written by
// StartGameRPC.
platform::Routine GameManagerMonsterRoad::StartGameTime() {
  int remaining = GameTime;
  while (remaining > 0) {
    --remaining;
    co_await platform::wait_seconds(1.0f);
    if (auto* m = menu()) platform::set_text(m->GameTimeText, std::to_string(remaining));
  }
  // On the other devices the clock just stops at 0, and the end has to come from the master.
  if (is_master()) GameEnded();
}

void GameManagerMonsterRoad::GameEnded() {
  if (GameEndedbool || match_state() != MatchState::Playing) return;
  // Set before the base call, so a second call for the same match returns at the test above.
  GameEndedbool = true;
  MatchFlow::GameEnded();
}

void GameManagerMonsterRoad::UpdatePlayerScore() { show_scores(); }

// Points straight at the score field, so writing through it changes the score; numbers other than
// 1 and 2 give null, which callers must check.
int* GameManagerMonsterRoad::score_of(int player_number) {
  if (player_number == 1) return &Player_1Score;
  if (player_number == 2) return &Player_2Score;
  return nullptr;
}

// Changes no score here: the sender's own total also moves only when the RPC reaches its AddScore.
void GameManagerMonsterRoad::SendScore(int playerNumber, int change) {
  if (!scoring_open()) return;
  if (auto* v = view()) v->rpc("AddScore", RpcTarget::All, playerNumber, change);
}

// Tells whether the last RPC came from the device that plays playerNumber. A sender of 0 or the
// local actor may only score for this device's own number. A remote sender counts as 1 if it is
// the master client and 2 otherwise, and never as the local player: on player 1's device, a call
// from the other actor passes only for player 2.
bool GameManagerMonsterRoad::sent_by_owner_of(int playerNumber) const {
  auto* v = view();
  auto* n = net();
  if (!v || !n) return false;
  const int sender = v->last_sender();
  if (sender == 0 || sender == n->local_actor()) return playerNumber == own_number();
  const platform::Player* p = n->player(sender);
  if (!p) return false;  // gone already
  return playerNumber == (p->is_master_client ? 1 : 2) && playerNumber != own_number();
}

void GameManagerMonsterRoad::AddScore(int playerNumber, int change) {
  if (playerNumber != 1 && playerNumber != 2) {
    log().warn("AddScore: player number {} ignored", playerNumber);
    return;
  }
  // Only the two changes the game uses are counted, so no single call can move a score by another
  // amount.
  if (change != kCatchPoints && change != kMissPoints) {
    log().warn("AddScore: a change of {} for player {} ignored", change, playerNumber);
    return;
  }
  if (!sent_by_owner_of(playerNumber)) {
    log().warn("AddScore for player {} not from that player's device: ignored", playerNumber);
    return;
  }
  // A point sent just before the end can arrive after it; dropping it keeps the scores as they
  // stood at the result.
  if (match_state() != MatchState::Playing) {
    log().info("AddScore({}, {}) after the result: ignored", playerNumber, change);
    return;
  }
  (playerNumber == 1 ? Player_1Score : Player_2Score) += change;
  UpdatePlayerScore();
}

void GameManagerMonsterRoad::on_results(int winner) {
  winnerID = winner;
  // Also set here for devices whose own GameEnded never ran, such as the one that is not the
  // master.
  GameEndedbool = true;
  clear_field();
}

void GameManagerMonsterRoad::OnPlayerLeftRoom(const platform::Player& player) {
  // Read before the base handler runs, since that may already change the match state.
  const bool was_playing = match_state() == MatchState::Playing;
  MatchFlow::OnPlayerLeftRoom(player);
  if (player.is_local || !was_playing) return;
  // The stayer has won: the countdown and the clock stop here, so the clock cannot end this match
  // a second time.
  stop_routine("InGameCountDown");
  stop_routine("StartGameTime");
  if (auto* m = menu()) platform::hide(m->CountDownTimerObject);
  GameEndedbool = true;
  winnerID = own_number();
  clear_field();
}

// Shared by the start, the results and a leave, so it can run on a field that is already cleared.
// StartSpaening(0) only ends the sending of waves and removes no balls.
void GameManagerMonsterRoad::clear_field() {
  play_started_ = false;
  stop_routine("StartGameTime");
  if (auto* s = instance<BallsSpawner_MonsterRoad>()) s->StartSpaening(0);
  if (auto* s = SwipeController.get()) s->set_active(false);
  // The monsters were made during the match: they go with its scope.
}

void GameManagerMonsterRoad::SendReplayRequest() { request_replay(); }

void GameManagerMonsterRoad::MainMenu() {
  // Goes through the menu's Replay, unlike SendReplayRequest, which calls request_replay.
  if (auto* m = menu()) m->Replay();
}

}  // namespace qb::games::monster_road
