#pragma once
#include <string>

#include "party/MatchFlow.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Templates.h"

namespace qb::platform {
class GameObject;
}

namespace qb::games::platform_jumper {

using platform::Ref;
class PlayerJumper;

// Platform jumper: both characters climb one shared column of sliding platforms. Each device
// spawns its own character and owns it; the master client sets the platforms moving once per
// scene. A player's score is the number of the platform last landed on; the first to come to rest
// on the goal platform wins (no draw, no time limit). The master settles a finish (the first it
// learns of wins).
class GameManagerPlatformJumper : public party::MatchFlow {
 public:
  Ref<platform::GameObject> Player_1Spawn;
  Ref<platform::GameObject> Player_2Spawn;
  platform::Template Player_1_Prefab;
  platform::Template Player_2_Prefab;
  int Player_1Score = 0;  // number of the platform player 1 last landed on
  int Player_2Score = 0;
  bool PlatformsStarted = false;  // the platforms are set moving once per scene
  bool GameEndedbool = false;     // from a result until the end of the next countdown
  Ref<PlayerJumper> jumper;       // the local character: the target of the controls
  // The band of the screen where a floating name may show (reference units, y down): below the
  // score cards and the Menu button, above the controls. A label outside it is hidden.
  float NameLabelsTop = 0.0f;
  float NameLabelsBottom = 1280.0f;

  GameManagerPlatformJumper();

  void awake() override;
  void update() override;

  // The party countdown's end and an accepted replay (master client): "StartGameRPC" to All.
  void StartGame();
  void StartGameRPC();
  // The controls (buttons and keys).
  void ForwordJumpCall();
  void ForwordMoveLeft(bool x);
  void ForwordMoveRight(bool x);
  // The local character came to rest on the goal (once per match on this device).
  void GameEnded(int WinnerPlayerID);
  // The results' replay button and the gameplay screen's menu button.
  void SendReplayRequest();
  void MainMenu();

  void OnPlayerLeftRoom(const platform::Player& player) override;

  // Scores move while a match is on and its result is not shown yet.
  bool race_open() const { return match_state() == MatchState::Playing; }
  // Writes both scores into the score texts.
  void show_platform_scores() { show_scores(); }

 protected:
  void multiplayer_start() override { StartGame(); }
  int* score_of(int player_number) override;
  void begin_play() override;
  void on_results(int winner) override;
  std::string results_text(int winner) override;

 private:
  // The floating names are unlinked from their characters and hidden.
  void hide_name_labels();
  // A floating name is shown only while its character is in the view below the score cards;
  // two names that would overlap are moved apart. Runs each frame of a match.
  void place_name_labels();
  platform::Routine name_labels();
  void read_keys();
  bool finish_sent_ = false;  // this device has told its finish in the current match
};

}  // namespace qb::games::platform_jumper
