#pragma once
#include <set>

#include "party/MatchFlow.h"
#include "platform/engine/Ref.h"

namespace qb::shell {
class SoundManager;
}

namespace qb::games::stack_builder {

using platform::Ref;

enum class GameState {
  Menu = 0,
  Playing = 1,
  Dead = 2,  // never entered
  Finish = 3,
};

// Stack builder's match: each device builds its own tower, a point a block; a player's game ends
// at the first miss. Online, every device counts the finishes it hears ("playerfinishedRPC"), and
// at two it sends "GameOver": both devices show the higher score as the winner. Alone, the first
// miss ends the match with the score and the best score.
class GameManagerBuider : public party::MatchFlow {
 public:
  static constexpr float kGameoverVolume = 0.5f;
  static constexpr const char* kBestScoreKey = "StackBuilderBestScore";  // our own settings key

  int Player_1_Score = 0;
  int Player_2_Score = 0;
  GameState State = GameState::Menu;
  Ref<shell::SoundManager> soundManager;
  bool IsMP = false;
  int playersDone = 0;

  GameManagerBuider();

  void awake() override;
  void start() override;

  void StartGame_MP();
  void StartGame();
  // The menu's Play button: a match on this device alone.
  void StartGame_SP();
  // The stack placed a block: one point for this device's player.
  void PlacedBlock();
  void PlayerFinishedGame();
  void playerfinishedRPC();
  void GameOver();
  void Restartgame();
  void MainMenu();

  int best_score() const;
  // This device's player number in the current match (1 alone).
  int own_number() const { return match_player_number(); }

 protected:
  void multiplayer_start() override { StartGame_MP(); }
  void begin_play() override;
  int* score_of(int player_number) override;
  void on_other_left() override;

 private:
  void show_single_result();
  int sender_number() const;  // the player number of the device that sent the RPC being run, or 0

  bool own_finished_ = false;  // this device's player missed in this match
  bool other_gone_ = false;    // the other player left during this match
  std::set<int> finished_;     // player numbers whose finish was counted in this match
};

}  // namespace qb::games::stack_builder
