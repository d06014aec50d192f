#pragma once
#include "party/MatchFlow.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Templates.h"

namespace qb::platform {
class GameObject;
}

namespace qb::games::racer {

using platform::Ref;

// Racer: each player drives a car round the circuit; six checkpoints in order, then the finish
// line, give a lap point, and the first to 4 lap points ends the race (the higher count wins).
// Each car is driven and judged only on its owner's device, which reports its laps with
// "NewLap" to All; the master client settles the result from its own copy of both counts.
class GameManager_Racer : public party::MatchFlow {
 public:
  static constexpr int kLapsToWin = 4;  // a count above 3 ends the race

  Ref<platform::GameObject> SwipeController;  // the driving controls: active from "GO!" to the results
  Ref<platform::GameObject> Player_1Spawn;
  Ref<platform::GameObject> Player_2Spawn;
  platform::Template Player_1_Prefab;
  platform::Template Player_2_Prefab;
  int Player_1Score = 0;
  int Player_2Score = 0;
  int GameTime = 40;  // shown when a race starts; nothing counts it down
  bool GameEndedbool = false;
  int winnerID = 0;  // 1 or 2, 0 for a draw; written by the results

  GameManager_Racer();

  void awake() override;
  void start() override;

  // The party countdown's end and an accepted replay (master client): "StartGameRPC" to All.
  void StartGame();
  void StartGameRPC();
  void UpdatePlayerScore();
  // "NewLap"(player number) to All, sent by the owner of the car that completed the lap.
  void NewLap(int playerNumber);
  // The results' replay button and the gameplay screen's menu button.
  void SendReplayRequest();
  void MainMenu();

  void OnPlayerLeftRoom(const platform::Player& player) override;

  // This device's player number in the current race (1 on the master client).
  int own_number() const { return local_player_number(); }
  // The cars may be driven: between "GO!" and the results.
  bool driving_open() const;
  // Sends this device's lap as "NewLap" to All.
  void report_lap(int playerNumber);
  // Laps count only while the race is on and its result is not shown yet.
  bool scoring_open() const { return match_state() == MatchState::Playing; }

 protected:
  void multiplayer_start() override { StartGame(); }
  int* score_of(int player_number) override;
  void begin_play() override;
  void on_results(int winner) override;

 private:
  // Both floating names hidden (the cars themselves go with the match's scope).
  void hide_name_labels();
  void set_controls(bool on);
  // The RPC being run came from the device that plays `playerNumber`.
  bool sent_by_player(int playerNumber) const;
};

}  // namespace qb::games::racer
