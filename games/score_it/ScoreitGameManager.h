#pragma once
#include <string>

#include "party/MatchFlow.h"
#include "platform/engine/Ref.h"

namespace qb::shell {
class SoundManager;
}

namespace qb::games::score_it {

using platform::Ref;

enum class GameState { Menu = 0, Playing = 1, Dead = 2, Finish = 3 };

// Score it: the player flicks a ball into a basket that keeps moving sideways; a basket that
// touched nothing on the way is worth 2, any other 1. Online, after a 5-second countdown both
// devices run a 30-second clock and the higher total wins. Single player runs the same clock
// locally and ends with the player's score.
class ScoreitGameManager : public party::MatchFlow {
 public:
  static constexpr int kCountdownSeconds = 5;
  static constexpr int kMatchSeconds = 30;
  static constexpr int kSinglePlayerWinScore = 5;  // points from which a single-player match is a win
  static constexpr float kGameoverVolume = 0.5f;

  int Player_1_Score = 0;
  int Player_2_Score = 0;
  GameState State = GameState::Menu;
  Ref<shell::SoundManager> soundManager;
  int Point = 0;  // level counter read by the waypoint mover; nothing raises it
  bool IsMP = false;

  ScoreitGameManager();

  void awake() override;
  void start() override;

  void StartGame_MP();
  void StartGame();
  void AddScore(int x);
  void updateTimer(int x);
  void GameOver();
  void Restartgame();
  void MainMenu();

 protected:
  void multiplayer_start() override { StartGame_MP(); }
  int* score_of(int player_number) override;
  std::string result_target(int winner) override;
  void begin_play() override;

 private:
  void show_basket(bool on);
  platform::Routine StartGameTimer();
};

}  // namespace qb::games::score_it
