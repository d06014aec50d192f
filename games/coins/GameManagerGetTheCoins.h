#pragma once
#include "party/MatchFlow.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Templates.h"

namespace qb::platform {
class GameObject;
}
namespace qb::shell {
class SoundManager;
}

namespace qb::games::coins {

using platform::Ref;

enum class GameState {
  Menu = 0,     // before the first match
  Playing = 1,  // the clock runs and this device's ball scores
  Dead = 2,     // never entered
  Finish = 3,   // results shown (or, online, this device's clock ran out and the verdict is pending)
};

// Get the coins: each device tilts its own disc so its ball rolls through coins (+1) without
// falling off (-1) for 30 seconds; the higher score wins.
//
// Online, the master is the one judge: each device stops scoring at the end of its own clock and
// tells the master with "PlayerFinished"; the master, once it has heard the friend (or after a
// short grace time, or at once when the friend has gone), sends "GameOver" with both final
// scores, which both devices show. RPCs from one device arrive in the order sent, so every point
// the friend scored before its own finish is counted.
// Alone, the same 30-second clock runs locally and the result shows the score and the best score.
class GameManagerGetTheCoins : public party::MatchFlow {
 public:
  static constexpr int kMatchSeconds = 30;
  static constexpr float kRespawnSeconds = 2.0f;
  // How long the master waits for the friend's finish before it judges with what it has.
  static constexpr float kFinishGraceSeconds = 2.0f;
  static constexpr float kGameoverVolume = 0.5f;
  static constexpr const char* kBestScoreKey = "CoinsBestScore";  // our own settings key

  int Player_1_Score = 0;
  int Player_2_Score = 0;
  Ref<platform::GameObject> Discobj;
  platform::Template BallPrefab;
  Ref<platform::GameObject> BallSpawnPoint;
  GameState State = GameState::Menu;
  Ref<shell::SoundManager> soundManager;
  bool IsMP = false;

  GameManagerGetTheCoins();

  void awake() override;
  void start() override;

  void StartGame_MP();
  void StartGame();
  void SpawnBall();
  void updateTimer(int x);
  void PlayerFinished(int playerNumber);
  void GameOver(int player1Score, int player2Score);
  void Restartgame();
  void MainMenu();
  // The single-player start (the menu's Play button).
  void StartGame_SP();

  // Whether this device's own ball may still score: false once its own clock has run out.
  bool scoring_open() const { return State == GameState::Playing; }
  // This device's ball went through a coin: +1 while the clock runs.
  void CoinCollected();
  // A fallen ball costs its player a point and a new ball follows after 2 s.
  void BallFell(platform::GameObject& ball);
  // Something other than a ball reached the ground: only the foul sound, and a new ball if none
  // is in play.
  void SomethingFell();
  int best_score() const;

 protected:
  void multiplayer_start() override { StartGame_MP(); }
  int* score_of(int player_number) override;
  void on_other_left() override;

 private:
  platform::Routine StartGameTimer();
  platform::Routine Respawn();
  void score(int change);
  void own_clock_ended();
  void judge();
  void show_results();
  bool from_master() const;  // the RPC being run was sent by the room's master client
  int own_number() const { return match_player_number(); }

  bool friend_finished_ = false;  // master: "PlayerFinished" heard from player 2 in this match
  bool judged_ = false;           // this match's "GameOver" has been shown
};

}  // namespace qb::games::coins
