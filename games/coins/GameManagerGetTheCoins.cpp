/*
 * Runs a match from start to result, alone or between two devices. StartGame resets the state,
 * spawns the ball and starts the clock; coins and falls change the score until own_clock_ended
 * sets State to Finish. Alone, the results follow at once. Online, the guest reports its finish,
 * and the master decides when to judge and sends both scores through GameOver, so both devices
 * show one result. judged_ marks that the result is out and closes scoring until the next
 * StartGame.
 */
#include "games/coins/GameManagerGetTheCoins.h"

#include <algorithm>
#include <string>

#include "games/coins/BallGetTheCoins.h"
#include "games/coins/Coin_GetTheCoins.h"
#include "games/coins/DiscGetthecoins.h"
#include "games/coins/MainMenuGetTheCoins.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiRefs.h"
#include "shell/ProfileKeys.h"
#include "shell/SoundManager.h"

namespace qb::games::coins {

using platform::hide;
using platform::RpcTarget;
using platform::set_text;
using platform::show;
using platform::text_of;

namespace {
party::FlowTraits coins_flow() {
  party::FlowTraits t = party::FlowTraits::first_family();
  t.after_reject = party::FlowTraits::AfterReject::DisconnectAtOnce;
  t.results_end_match = true;  // the ball goes at the results: it can cost nothing more
  return t;
}
}  // namespace

GameManagerGetTheCoins::GameManagerGetTheCoins() : MatchFlow(coins_flow()) {}

// The names registered here have to match the strings passed to rpc() elsewhere in this class.
// Single-player matches call the same methods directly and need no view.
void GameManagerGetTheCoins::awake() {
  MatchFlow::awake();
  register_instance(this);
  if (auto* v = view()) {
    register_start_rpc("StartGame", this, &GameManagerGetTheCoins::StartGame);
    v->register_rpc("updateTimer", this, &GameManagerGetTheCoins::updateTimer);
    v->register_rpc("PlayerFinished", this, &GameManagerGetTheCoins::PlayerFinished);
    v->register_rpc("GameOver", this, &GameManagerGetTheCoins::GameOver);
  }
  if (auto* a = ads()) a->show_banner();
}

// Takes the first sound manager found; with none, the results simply appear without their sound.
void GameManagerGetTheCoins::start() {
  auto found = scene().find_components<shell::SoundManager>(true);
  if (!found.empty()) soundManager = found.front()->ref<shell::SoundManager>();
}

// Sent to all, the sender included, so both devices begin through the same StartGame and its check
// of the master.
void GameManagerGetTheCoins::StartGame_MP() {
  if (auto* v = view()) v->rpc("StartGame", RpcTarget::All);
}

void GameManagerGetTheCoins::StartGame_SP() {
  // Has to be saved before StartGame, which reads the mode back to decide whether the match is
  // online.
  shell::set_game_mode(device().settings(), shell::GameMode::SinglePlayer);
  StartGame();
}

void GameManagerGetTheCoins::StartGame() {
  auto* n = net();
  // All three conditions are needed: with the mode set to online but no room joined, the match is
  // played as a single-player one.
  IsMP = shell::online(device().settings()) && n && n->in_room();
  // Online only the master starts matches.
  if (IsMP && !from_master()) {
    log().warn("Get the coins: ignored a start that did not come from the master");
    return;
  }
  // The match's scope ends the earlier match's ball, clock and respawn; what outlasts matches (the
  // disc, the coins, the scores) starts afresh here.
  begin_match();
  if (auto* a = ads()) a->hide_banner();
  for (Coin_GetTheCoins* c : scene().find_components<Coin_GetTheCoins>(true)) c->put_back();
  Player_1_Score = 0;
  Player_2_Score = 0;
  // Left over from the last match, friend_finished_ would make the master judge without waiting
  // for the friend, and judged_ would block scoring and the new verdict.
  friend_finished_ = false;
  judged_ = false;
  // Has to be set before SpawnBall, which refuses to make a ball while the state is still Finish
  // from the last match.
  State = GameState::Playing;
  // The tilt is kept between steps, not between matches: each match starts level.
  if (auto* disc = Discobj.get()) {
    if (auto* d = disc->get_component<DiscGetthecoins>()) d->level();
  }
  SpawnBall();
  if (auto* m = instance<MainMenuGetTheCoins>()) {
    hide(m->CountDownpanel);
    hide(m->ResultsPanel);
    hide(m->YouWinPanel);
    hide(m->YoulosePanel);
    hide(m->DrawPanel);
    set_text(m->Player_1_TimeText, "0");
    set_text(m->Player_2_TimeText, "0");
    // Shows the full time now, because the first tick only arrives a second later.
    set_text(m->GameTime, std::to_string(kMatchSeconds));
    write_names();
    m->UiUpdateCall("Gameplay");
  }
  start_routine("StartGameTimer", StartGameTimer());
}

// Also switches the disc back on, since show_results hides it. Without a spawn point the ball
// appears at the origin, unturned.
void GameManagerGetTheCoins::SpawnBall() {
  if (State == GameState::Finish) return;
  if (auto* disc = Discobj.get()) disc->set_active(true);
  platform::GameObject* spawn = BallSpawnPoint.get();
  const platform::Vec3 at = spawn ? spawn->transform().position() : platform::Vec3{0.0f};
  const platform::Quat turn = spawn ? spawn->transform().rotation() : platform::Quat{1, 0, 0, 0};
  if (!device().instantiate(BallPrefab, at, turn)) log().error("Get the coins: no ball template '{}'", BallPrefab.name);
}

// Counts down first and shows the number after the wait, so a clock of 3 would show 2, 1 and 0
// after one, two and three seconds and then end. Online each device runs this loop to end its own
// play, though only the master sends the numbers shown.
platform::Routine GameManagerGetTheCoins::StartGameTimer() {
  int t = kMatchSeconds;
  while (t > 0) {
    --t;
    co_await platform::wait_seconds(1.0f);
    // Online the master's clock is the one both devices show.
    if (!IsMP) {
      updateTimer(t);
    } else if (is_master()) {
      if (auto* v = view()) v->rpc("updateTimer", RpcTarget::All, t);
    }
  }
  own_clock_ended();
}

void GameManagerGetTheCoins::updateTimer(int x) {
  if (auto* m = instance<MainMenuGetTheCoins>()) set_text(m->GameTime, std::to_string(std::max(0, x)));
}

// Does nothing if a verdict has already set the state to Finish. Otherwise the guest reports and
// waits, while the master judges at once if the friend has finished or left, and else allows
// kFinishGraceSeconds for the report to come.
void GameManagerGetTheCoins::own_clock_ended() {
  if (State != GameState::Playing) return;
  State = GameState::Finish;  // this device's ball scores no more
  if (!IsMP) {
    show_results();
    return;
  }
  if (!is_master()) {
    if (auto* v = view()) v->rpc("PlayerFinished", RpcTarget::Others, own_number());
    return;
  }
  auto* n = net();
  if (friend_finished_ || !n || n->room_player_count() < 2) {
    judge();
    return;
  }
  invoke("JudgeAfterGrace", kFinishGraceSeconds, [this] { judge(); });
}

// The report may come before or after the master's own clock ends. If before, it is only noted,
// and own_clock_ended then judges without the grace wait; if after, it brings the verdict at once.
void GameManagerGetTheCoins::PlayerFinished(int playerNumber) {
  if (!IsMP || !is_master()) return;
  if (playerNumber != 2) {
    log().warn("Get the coins: ignored a finish for player {}", playerNumber);
    return;
  }
  friend_finished_ = true;
  if (State == GameState::Finish && !judged_) judge();
}

void GameManagerGetTheCoins::judge() {
  // Drops the pending grace call, so a verdict brought on by the friend's report is not followed
  // by a second one when the wait runs out.
  cancel_invoke("JudgeAfterGrace");
  if (judged_) return;
  if (auto* v = view()) v->rpc("GameOver", RpcTarget::All, Player_1_Score, Player_2_Score);
}

void GameManagerGetTheCoins::GameOver(int player1Score, int player2Score) {
  if (!IsMP) return;
  // Only the master judges; a verdict from anyone else is not taken.
  if (!from_master()) {
    log().warn("Get the coins: ignored a verdict that did not come from the master");
    return;
  }
  if (judged_) return;  // one result per match
  // The master's numbers replace this device's own, so if the guest counted 5 to 4 and the master
  // sends 5 to 3, both show 5 to 3.
  Player_1_Score = player1Score;
  Player_2_Score = player2Score;
  State = GameState::Finish;
  show_results();
}

void GameManagerGetTheCoins::show_results() {
  // Set before anything is shown, so score_of hands out no score from here on and the numbers on
  // screen stay final.
  judged_ = true;
  results_shown();  // the match ends here: its ball, respawn and clock go with it
  if (auto* a = ads()) a->show_banner();
  if (auto* disc = Discobj.get()) disc->set_active(false);
  if (auto* s = soundManager.get()) shell::SoundManager::PlaySfx(device(), s->soundGameover, kGameoverVolume);
  auto* m = instance<MainMenuGetTheCoins>();
  if (!m) return;
  hide(m->YouWinPanel);
  hide(m->YoulosePanel);
  hide(m->DrawPanel);
  set_text(m->Player_1_TimeText, std::to_string(Player_1_Score));
  set_text(m->Player_2_TimeText, std::to_string(Player_2_Score));
  if (IsMP) {
    set_text(m->ResultsText, text_of(m->Player_1_NameText) + " Score is " + std::to_string(Player_1_Score) + "\n" +
                                 text_of(m->Player_2_NameText) + " Score is " + std::to_string(Player_2_Score));
    show(m->ResultsPanel);
    // Each device compares from its own side: at 7 to 4, player 1 sees 7 > 4 and wins, while
    // player 2 sees 4 < 7 and loses.
    const int mine = own_number() == 1 ? Player_1_Score : Player_2_Score;
    const int theirs = own_number() == 1 ? Player_2_Score : Player_1_Score;
    show(mine > theirs ? m->YouWinPanel : mine < theirs ? m->YoulosePanel : m->DrawPanel);
    return;
  }
  // Read before the new score is stored, as both the comparison and the text need the old value.
  // Equalling the best does not count as a new one, nor does a score of 0 when nothing is stored,
  // since 0 > 0 is false.
  const int previous_best = best_score();
  const bool new_best = Player_1_Score > previous_best;
  if (new_best) device().settings().set_int(kBestScoreKey, Player_1_Score);
  set_text(m->ResultsText, "Your Score Is " + std::to_string(Player_1_Score) + "\n" +
                               (new_best ? std::string("New best score!") : "Best score " + std::to_string(previous_best)));
  show(m->ResultsPanel);
  if (new_best) show(m->YouWinPanel);
}

// Finds the last caller among the players in the room by actor number. A sender no longer in the
// list counts as not the master, and so does a call made without a view or network.
bool GameManagerGetTheCoins::from_master() const {
  auto* v = view();
  auto* n = net();
  if (!v || !n) return false;
  const int sender = v->last_sender();
  for (const platform::Player& p : n->player_list()) {
    if (p.actor_number == sender) return p.is_master_client;
  }
  return false;
}

int GameManagerGetTheCoins::best_score() const { return device().settings().get_int(kBestScoreKey, 0); }

// Returns a pointer so that the score can be changed in place; the result is null for a number
// other than 1 or 2.
int* GameManagerGetTheCoins::score_of(int player_number) {
  // After the verdict nothing moves the shown scores.
  if (judged_) return nullptr;
  if (player_number == 1) return &Player_1_Score;
  if (player_number == 2) return &Player_2_Score;
  return nullptr;
}

// Both coins and falls pass through here, so one check stops them all once scoring is closed.
// Alone, the points go to player 1.
void GameManagerGetTheCoins::score(int change) {
  if (!scoring_open()) return;
  if (IsMP) {
    AddScoreMP(own_number(), change);
  } else {
    UpdateMPscore(1, change);
  }
}

void GameManagerGetTheCoins::CoinCollected() { score(+1); }

void GameManagerGetTheCoins::BallFell(platform::GameObject& ball) {
  score(-1);
  device().destroy(ball);
  // SpawnBall checks the state again after the wait, so a match that finishes in the meantime gets
  // no new ball.
  start_routine("Respawn", Respawn());
}

void GameManagerGetTheCoins::SomethingFell() {
  // While a ball is still in play nothing needs replacing, and a respawn here would add a second
  // one.
  if (!scene().find_components<BallGetTheCoins>(false).empty()) return;
  start_routine("Respawn", Respawn());
}

platform::Routine GameManagerGetTheCoins::Respawn() {
  co_await platform::wait_seconds(kRespawnSeconds);
  SpawnBall();
}

void GameManagerGetTheCoins::on_other_left() {
  // Nothing else happens when the friend leaves: both play on to their own clocks; the master,
  // left alone, judges at once instead of waiting for a finish that cannot come.
  if (IsMP && is_master() && State == GameState::Finish && !judged_) judge();
}

// Alone, a new match starts at once; online, it is only requested, because StartGame accepts a
// start from the master alone.
void GameManagerGetTheCoins::Restartgame() {
  if (!IsMP) {
    StartGame_SP();
    return;
  }
  request_replay();
}

void GameManagerGetTheCoins::MainMenu() {
  if (!IsMP) {
    device().reload_scene();
    return;
  }
  // Online this only asks to disconnect; unlike the single-player branch, it does not reload the
  // scene here.
  if (auto* n = net()) n->disconnect();
}

}  // namespace qb::games::coins
