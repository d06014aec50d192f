#pragma once
#include "party/MatchFlow.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Templates.h"

namespace qb::platform {
class GameObject;
}

namespace qb::games::dodge {

using platform::Ref;

// Dodge: each player steers a character along the bottom while the master drops a ball a second
// for `BallSpawner::GameTime` seconds. A ball that reaches the ground (on the master's copy) gives
// both players a point; a strike, judged by the struck character's owner on its own copy, moves
// the scores by the strike table (player 1 struck: -2 / +3; player 2 struck: +2 / -2). Two
// seconds after the clock the master announces its copy of both scores and the higher wins.
class GameManagerDodge : public party::MatchFlow {
 public:
  Ref<platform::GameObject> BallSpawnerObject;
  Ref<platform::GameObject> Player_1Spawn;
  Ref<platform::GameObject> Player_2Spawn;
  platform::Template Player_1_Prefab;
  platform::Template Player_2_Prefab;
  int Player_1Score = 0;
  int Player_2Score = 0;
  bool GameEndedbool = false;

  GameManagerDodge();

  void awake() override;
  void start() override;

  // The party countdown's end and an accepted replay (master client): "StartGameRPC" to All.
  void StartGame();
  void StartGameRPC();
  void UpdatePlayerScore();
  // "AddScoreRPC"(x) to All: 1 or 2 gives that player a point, 0 both.
  void AddPlayerScore(int x);
  void AddScoreRPC(int x);
  // "SocreonbithSides"(id) to All: takes a point from player id.
  void decreaseScore(int id);
  void SocreonbithSides(int x);
  // The results' replay button and the gameplay screen's menu button.
  void SendReplayRequest();
  void MainMenu();

  void OnPlayerLeftRoom(const platform::Player& player) override;

  // This device's player number in the current match (1 on the master client).
  int own_number() const { return local_player_number(); }
  // Scores move only while a match is on and its result is not shown yet.
  bool scoring_open() const { return match_state() == MatchState::Playing; }
  // How many balls the drop routines of this device have spawned, over all matches.
  int balls_dropped() const { return balls_dropped_; }
  void count_drop() { ++balls_dropped_; }

 protected:
  void multiplayer_start() override { StartGame(); }
  int* score_of(int player_number) override;
  void begin_play() override;
  void on_results(int winner) override;

 private:
  // The end of a match on this device: the spawner off and every character and ball gone.
  void clear_field();
  void set_spawner_active(bool on);
  int balls_dropped_ = 0;
};

}  // namespace qb::games::dodge
