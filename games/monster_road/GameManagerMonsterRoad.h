#pragma once
#include "party/MatchFlow.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Templates.h"

namespace qb::platform {
class GameObject;
}

namespace qb::games::monster_road {

using platform::Ref;

// Monster road: two monsters on one four-lane road catch the balls of their own colour (+2) and
// dodge the others (-1) while the road speeds up from 10 to 20 units a second over the first 20 s.
// After 40 s the master announces its copy of both scores and the higher wins. Each device moves
// both monsters from the lane RPCs; the master alone sends the balls; a catch is judged by the
// catching monster's owner on its own copy of the ball and counted through "AddScore" to All.
class GameManagerMonsterRoad : public party::MatchFlow {
 public:
  static constexpr float kStartSpeed = 10.0f;  // units per second at the start of a match
  static constexpr float kTopSpeed = 20.0f;
  static constexpr float kSpeedUp = 0.5f;      // units per second, each second
  static constexpr int kCatchPoints = 2;       // a ball of the own colour
  static constexpr int kMissPoints = -1;       // a ball of any other colour

  Ref<platform::GameObject> SwipeController;  // the lane buttons: active from GO to the results
  float MonsterRoadSpeed = kStartSpeed;
  Ref<platform::GameObject> Player_1Spawn;
  Ref<platform::GameObject> Player_2Spawn;
  platform::Template Player_1_Prefab;
  platform::Template Player_2_Prefab;
  int Player_1Score = 0;
  int Player_2Score = 0;
  int GameTime = 40;  // seconds of play
  bool GameEndedbool = false;
  int winnerID = 0;

  GameManagerMonsterRoad();

  void awake() override;
  void start() override;
  void update() override;

  // The party countdown's end and an accepted replay (master client): "StartGameRPC" to All.
  void StartGame();
  void StartGameRPC();
  void UpdatePlayerScore();
  // "AddScore"(player number, change) to All from the catching monster's owner.
  void SendScore(int playerNumber, int change);
  void AddScore(int playerNumber, int change);
  // The master's clock reached 0: the banner, then the announcement of the master's scores.
  void GameEnded();
  // The results' replay button and the gameplay screen's menu button.
  void SendReplayRequest();
  void MainMenu();

  void OnPlayerLeftRoom(const platform::Player& player) override;

  // This device's player number in the current match (1 on the master client).
  int own_number() const { return match_player_number(); }
  // Catches count only between the end of the countdown and the result.
  bool scoring_open() const { return match_state() == MatchState::Playing && play_started_; }

 protected:
  void multiplayer_start() override { StartGame(); }
  int* score_of(int player_number) override;
  void begin_play() override;
  void on_results(int winner) override;

 private:
  platform::Routine StartGameTime();
  // The end of play on this device: no waves, no lane buttons, no monsters.
  void clear_field();
  bool sent_by_owner_of(int playerNumber) const;

  bool play_started_ = false;
};

}  // namespace qb::games::monster_road
