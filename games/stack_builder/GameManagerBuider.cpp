/*
 * Runs a match from its start to its result, alone or between two devices. StartGame resets the
 * counters, sets Playing and starts the countdown; begin_play sets the stack going, which reports
 * back through PlacedBlock and PlayerFinishedGame. Alone, the first finish leads straight to
 * show_single_result. Online it goes out as an RPC, each device counts it in playerfinishedRPC,
 * and a device that has counted two sends GameOver. Placed blocks and finishes count only while
 * State is Playing.
 */
#include "games/stack_builder/GameManagerBuider.h"

#include <string>

#include "games/stack_builder/MainMenuBuilder.h"
#include "games/stack_builder/StackBehaviourScript.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiRefs.h"
#include "shell/ProfileKeys.h"
#include "shell/SoundManager.h"

namespace qb::games::stack_builder {

using platform::hide;
using platform::RpcTarget;
using platform::set_text;
using platform::show;
using platform::text_of;

GameManagerBuider::GameManagerBuider() : MatchFlow(party::FlowTraits::first_family()) {}

void GameManagerBuider::awake() {
  MatchFlow::awake();
  register_instance(this);
  if (auto* v = view()) {
    register_start_rpc("StartGame", this, &GameManagerBuider::StartGame);
    v->register_rpc("playerfinishedRPC", this, &GameManagerBuider::playerfinishedRPC);
    v->register_rpc("GameOver", this, &GameManagerBuider::GameOver);
  }
  if (auto* a = ads()) a->show_banner();
}

void GameManagerBuider::start() {
  if (auto* s = scene().find_component<shell::SoundManager>()) soundManager = s->ref<shell::SoundManager>();
}

void GameManagerBuider::StartGame_MP() {
  // The message goes to this device as well, so both enter StartGame the same way.
  if (auto* v = view()) v->rpc("StartGame", RpcTarget::All);
}

void GameManagerBuider::StartGame_SP() {
  shell::set_game_mode(device().settings(), shell::GameMode::SinglePlayer);
  StartGame();
}

void GameManagerBuider::StartGame() {
  // Online only when this device plays in a room; the Play button's match is this device's alone.
  auto* n = net();
  IsMP = shell::online(device().settings()) && n && n->in_room();
  begin_match();
  if (auto* a = ads()) a->hide_banner();
  playersDone = 0;
  Player_1_Score = 0;
  Player_2_Score = 0;
  State = GameState::Playing;
  // These three belong to one match. A finish left over from the last match would make the next
  // one's finish look like a repeat.
  finished_.clear();
  own_finished_ = false;
  other_gone_ = false;
  if (auto* m = instance<MainMenuBuilder>()) {
    set_text(m->Player_1_TimeText, "0");
    set_text(m->Player_2_TimeText, "0");
    hide(m->ResultsPanel);
    write_names();
    m->UiUpdateCall("Gameplay");
  }
  start_routine("InGameCountDown", in_game_countdown());
}

void GameManagerBuider::begin_play() {
  if (auto* stack = instance<StackBehaviourScript>()) stack->StartGame();
}

int* GameManagerBuider::score_of(int player_number) {
  if (player_number == 1) return &Player_1_Score;
  if (player_number == 2) return &Player_2_Score;
  return nullptr;
}

// Online the point goes to this device's own number; alone the player is number 1.
void GameManagerBuider::PlacedBlock() {
  if (State != GameState::Playing) return;
  if (IsMP) {
    AddScoreMP(own_number(), 1);
  } else {
    UpdateMPscore(1, 1);
  }
}

void GameManagerBuider::PlayerFinishedGame() {
  // own_finished_ lets one miss send one finish, even if this is called again before the result.
  if (State != GameState::Playing || own_finished_) return;
  own_finished_ = true;
  if (!IsMP) {
    show_single_result();
    return;
  }
  if (other_gone_) {
    // Nobody is left to count with: this device's own miss ends its match.
    GameOver();
    return;
  }
  if (auto* v = view()) v->rpc("playerfinishedRPC", RpcTarget::All);
}

// Turns the sender's actor number into a player number. With two players the other one is 3 minus
// our own: 2 for player 1, 1 for player 2. An actor not in the room gives 0, which the caller
// ignores.
int GameManagerBuider::sender_number() const {
  auto* v = view();
  auto* n = net();
  if (!v || !n) return 0;
  const int actor = v->last_sender();
  if (actor == 0 || actor == n->local_actor()) return own_number();
  return n->player(actor) ? 3 - own_number() : 0;
}

void GameManagerBuider::playerfinishedRPC() {
  if (!IsMP || State != GameState::Playing) return;
  const int who = sender_number();
  // insert reports false for a number already in the set, so a repeated finish cannot raise
  // playersDone to 2 by itself.
  if (who == 0 || !finished_.insert(who).second) {
    log().warn("Stack builder: ignored a finish from player {}", who);
    return;
  }
  ++playersDone;
  log().info("Player Finished {}", playersDone);
  if (playersDone >= 2) {
    log().info("Player Finished {}", playersDone);
    if (auto* v = view()) v->rpc("GameOver", RpcTarget::All);
  }
}

void GameManagerBuider::GameOver() {
  if (!IsMP) return;
  // Each device sends "GameOver" once it has counted both finishes, so it runs twice here; the
  // second writes the same text and panel again.
  if (playersDone < 2 && !(other_gone_ && own_finished_)) {
    log().warn("Stack builder: ignored a result before both players finished");
    return;
  }
  // Read before the result is shown below, so that the sound plays for the first GameOver and not
  // for the second.
  const bool first = !result_already_shown();
  if (auto* a = ads()) a->show_banner();
  State = GameState::Finish;
  if (first) {
    if (auto* s = soundManager.get())
      shell::SoundManager::PlaySfx(device(), s->soundGameover, kGameoverVolume);
  }
  auto* m = instance<MainMenuBuilder>();
  if (!m) return;
  show_scores();
  set_text(m->ResultsText, text_of(m->Player_1_NameText) + " Score is " + std::to_string(Player_1_Score) +
                               "\n" + text_of(m->Player_2_NameText) + " Score is " +
                               std::to_string(Player_2_Score));
  show(m->ResultsPanel);
  // The panel rule reads the master client as player 1; after a master switch this device keeps
  // the number it started the match with.
  if (is_master() == (own_number() == 1)) {
    show_result(Player_1_Score, Player_2_Score);
  } else {
    show_result(Player_2_Score, Player_1_Score);
  }
}

void GameManagerBuider::show_single_result() {
  State = GameState::Finish;
  results_shown();
  if (auto* a = ads()) a->show_banner();
  if (auto* s = soundManager.get()) shell::SoundManager::PlaySfx(device(), s->soundGameover, kGameoverVolume);
  // Read before the new score is saved, or the text below would show the new value as the old
  // best. Only a higher score counts as new: equalling the best, or scoring 0 with none saved,
  // does not.
  const int previous_best = best_score();
  const bool new_best = Player_1_Score > previous_best;
  if (new_best) device().settings().set_int(kBestScoreKey, Player_1_Score);
  if (auto* stack = instance<StackBehaviourScript>()) stack->updateHiScoreLabel();
  auto* m = instance<MainMenuBuilder>();
  if (!m) return;
  set_text(m->ResultsText,
           "Your Score Is " + std::to_string(Player_1_Score) + "\n" +
               (new_best ? std::string("New best score!") : "Best score " + std::to_string(previous_best)));
  show(m->ResultsPanel);
  if (new_best) show(m->YouWinPanel);
}

void GameManagerBuider::on_other_left() {
  // Leaving after the result changes nothing, as State is then Finish.
  if (!IsMP || State != GameState::Playing) return;
  other_gone_ = true;
  // Its finish will never come: a player who has missed gets the result now, one still stacking
  // at its own miss.
  if (own_finished_) GameOver();
}

int GameManagerBuider::best_score() const {
  return device().settings().get_int(kBestScoreKey, 0);
}

void GameManagerBuider::Restartgame() {
  if (!IsMP) {
    StartGame_SP();
    return;
  }
  request_replay();
}

// Alone, reloading the scene brings the menu back; online, the way out is to disconnect.
void GameManagerBuider::MainMenu() {
  if (!IsMP) {
    device().reload_scene();
    return;
  }
  if (auto* n = net()) n->disconnect();
}

}  // namespace qb::games::stack_builder
