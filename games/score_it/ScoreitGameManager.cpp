#include "games/score_it/ScoreitGameManager.h"

#include "games/score_it/Basket.h"

#include "games/score_it/MainMenuScoreit.h"
#include "games/score_it/TheBall.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiRefs.h"
#include "shell/ProfileKeys.h"
#include "shell/SoundManager.h"

namespace qb::games::score_it {

using platform::hide;
using platform::RpcTarget;
using platform::set_text;
using platform::show;
using platform::text_of;

namespace {

party::FlowTraits score_it_traits() {
  party::FlowTraits t = party::FlowTraits::first_family();
  // Play stops at the results: the balls on the court and the one due next go with the match.
  t.results_end_match = true;
  return t;
}

}  // namespace

ScoreitGameManager::ScoreitGameManager() : MatchFlow(score_it_traits()) {}

void ScoreitGameManager::awake() {
  MatchFlow::awake();
  register_instance(this);
  if (auto* v = view()) {
    register_start_rpc("StartGame", this, &ScoreitGameManager::StartGame);
    v->register_rpc("updateTimer", this, &ScoreitGameManager::updateTimer);
    v->register_rpc("GameOver", this, &ScoreitGameManager::GameOver);
  }
  if (auto* a = ads()) a->show_banner();
}

void ScoreitGameManager::start() {
  if (auto* s = scene().find_component<shell::SoundManager>()) soundManager = s->ref<shell::SoundManager>();
}

void ScoreitGameManager::StartGame_MP() {
  if (auto* v = view()) v->rpc("StartGame", RpcTarget::All);
}

void ScoreitGameManager::StartGame() {
  begin_match();  // alone as well as online: the last match ends here, whatever it left running
  if (auto* a = ads()) a->hide_banner();
  auto* shooter = instance<TheBall>();
  if (shell::online(device().settings())) {
    IsMP = true;
    if (shooter) shooter->SpawnMPBall();
  } else {
    IsMP = false;
    if (shooter) shooter->SpawnSPBall();
  }
  State = GameState::Playing;
  show_basket(true);
  auto* m = instance<MainMenuScoreit>();
  // A new match starts with a full clock on the display (the timer writes it from the first second).
  if (m) set_text(m->GameTimeText, std::to_string(kMatchSeconds));
  if (IsMP) {
    Player_1_Score = 0;
    Player_2_Score = 0;
    if (m) {
      show_scores();
      hide(m->ResultsPanel);
      write_names();
    }
    stop_routine("StartGameTimer");
    stop_routine("InGameCountDown");
    start_routine("InGameCountDown", in_game_countdown());
  } else {
    Player_1_Score = 0;
    if (m) {
      set_text(m->Player_1_TimeText, "0");
      hide(m->ResultsPanel);
      write_names();
    }
    // Single player has no countdown; the same 30-second clock runs on this device alone.
    stop_routine("StartGameTimer");
    start_routine("StartGameTimer", StartGameTimer());
  }
  if (m) m->UiUpdateCall("Gameplay");
}

void ScoreitGameManager::begin_play() { start_routine("StartGameTimer", StartGameTimer()); }

platform::Routine ScoreitGameManager::StartGameTimer() {
  int t = kMatchSeconds;
  for (;;) {
    --t;
    co_await platform::wait_seconds(1.0f);
    if (!IsMP) {
      updateTimer(t);
      if (t <= 0) {
        GameOver();
        co_return;
      }
      continue;
    }
    auto* v = view();
    if (v) v->rpc("updateTimer", RpcTarget::All, t);
    if (t <= 0) {
      if (v) v->rpc("GameOver", RpcTarget::All);
      co_return;
    }
  }
}

void ScoreitGameManager::updateTimer(int x) {
  if (auto* m = instance<MainMenuScoreit>()) set_text(m->GameTimeText, std::to_string(x));
}

void ScoreitGameManager::AddScore(int x) {
  Player_1_Score += x;
  if (auto* m = instance<MainMenuScoreit>()) set_text(m->Player_1_TimeText, std::to_string(Player_1_Score));
}

int* ScoreitGameManager::score_of(int player_number) {
  if (player_number == 1) return &Player_1_Score;
  if (player_number == 2) return &Player_2_Score;
  return nullptr;
}

std::string ScoreitGameManager::result_target(int /*winner*/) {
  if (IsMP) return {};
  const std::string needed = std::to_string(kSinglePlayerWinScore) + " points were needed";
  return Player_1_Score < kSinglePlayerWinScore ? needed + " to win" : needed + ": made it!";
}

void ScoreitGameManager::GameOver() {
  // Each device hears "GameOver" twice (both run the clock); the first one decides.
  if (IsMP && result_already_shown()) return;
  if (auto* a = ads()) a->show_banner();
  State = GameState::Finish;
  if (auto* s = soundManager.get()) {
    shell::SoundManager::PlaySfx(device(), s->soundGameover, kGameoverVolume);
  }
  auto* m = instance<MainMenuScoreit>();
  if (m) {
    if (IsMP) {
      show_result(Player_1_Score, Player_2_Score);
      // The result card carries the replay and leave buttons online as well.
      set_text(m->ResultsText, text_of(m->Player_1_NameText) + "  " + std::to_string(Player_1_Score) + "\n" +
                                   text_of(m->Player_2_NameText) + "  " + std::to_string(Player_2_Score));
      show(m->ResultsPanel);
    } else {
      show(m->ResultsPanel);
      set_text(m->ResultsText, "Your Score Is \n" + std::to_string(Player_1_Score));
      show(Player_1_Score < kSinglePlayerWinScore ? m->YoulosePanel : m->YouWinPanel);
      write_result_board(Player_1_Score < kSinglePlayerWinScore ? -1 : 1);
      results_shown();
    }
  }
  if (auto* shooter = instance<TheBall>()) shooter->StopSpawning();
  // The results card stands on an empty court: no backboard peeking out between it and the banner.
  show_basket(false);
}

void ScoreitGameManager::show_basket(bool on) {
  if (auto* basket = scene().find_component<Basket>(true)) basket->game_object().set_active(on);
}

void ScoreitGameManager::Restartgame() {
  if (!IsMP) {
    StartGame();
    return;
  }
  request_replay();
}

void ScoreitGameManager::MainMenu() {
  if (!IsMP) {
    device().reload_scene();
    return;
  }
  if (auto* n = net()) n->disconnect();
}

}  // namespace qb::games::score_it
