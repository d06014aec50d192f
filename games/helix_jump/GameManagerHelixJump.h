#pragma once
#include "party/MatchFlow.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Templates.h"

namespace qb::platform {
class GameObject;
}

namespace qb::games::helix_jump {

using platform::Ref;

party::FlowTraits helix_jump_flow();

// Helix jump: each device drops its own ball down its own tower; every platform passed is a point
// for that device's player ("AddScoreRPC" to All). The first ball to land on the last platform
// ends the match for both; the master announces its copy of both scores and the higher wins.
class GameManagerHelixJump : public party::MatchFlow {
 public:
  static constexpr float kBallJumpForce = 5.0f;  // newton-seconds up on every bounce
  static constexpr int kGameTime = 40;           // shown, never counted down

  float BallJumpForce = kBallJumpForce;
  Ref<platform::GameObject> SwipeController;      // the drag area: shown from "GO!" to the result
  Ref<platform::GameObject> HelixBallSpawnPoint;  // where a new ball appears, with its rotation
  platform::Template HelixBallPrefab_p1;
  platform::Template HelixBallPrefab_p2;
  int Player_1Score = 0;
  int Player_2Score = 0;
  int GameTime = kGameTime;
  bool GameEndedbool = false;
  int winnerID = 0;
  // The tower (editor-set): hidden until the first match, so that no physics runs for it in the
  // menus and the lobby.
  Ref<platform::GameObject> Tower;

  GameManagerHelixJump();

  void awake() override;
  void start() override;

  // The party countdown's end and an accepted replay (master client): "StartGameRPC" to All.
  void StartGame();
  void StartGameRPC();
  // A platform passed by this device's ball: "AddScoreRPC" to All.
  void AddScoreLocal(int playerId, int score);
  void AddScoreRPC(int playerId, int score);
  // This device's ball landed on the last platform.
  void GameEnded();
  // The gameplay screen's menu button and the results' replay button.
  void SendReplayRequest();
  void MainMenu();

  void OnPlayerLeftRoom(const platform::Player& player) override;

  // This device's player number (1 on the master client).
  int own_number() const { return local_player_number(); }
  // This device's ball may still score.
  bool scoring_open() const { return match_state() == MatchState::Playing && !GameEndedbool; }
  // This device's ball, or null.
  platform::GameObject* ball() const { return ball_.get(); }

 protected:
  void multiplayer_start() override { StartGame(); }
  int* score_of(int player_number) override;
  void begin_play() override;
  void on_results(int winner) override;

 private:
  void set_swipe_shown(bool on);
  void destroy_balls();
  // The device of player `playerId` sent the RPC being run.
  bool sent_by_player(int playerId) const;

  Ref<platform::GameObject> ball_;
};

}  // namespace qb::games::helix_jump
