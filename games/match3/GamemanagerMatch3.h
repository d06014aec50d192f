#pragma once
#include "party/MatchFlow.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace qb::platform {
class GameObject;
}

namespace qb::games::match3 {

using platform::Ref;

party::FlowTraits match3_flow();

// Match-3 duel: after "GO!" both players race on their own gem board for 40 seconds; each board's
// running total goes to the other device with "AddScoreRPC" (it sets that player's copy). When
// its clock shows 0 a device's board stops; the master waits a moment for the friend's last total
// and then announces its copy of both totals, which both devices show: the higher wins.
class GamemanagerMatch3 : public party::MatchFlow {
 public:
  static constexpr int kGameTime = 40;
  // The master's wait from its clock's 0 to the announcement, so a total still on its way counts.
  static constexpr float kSettleSeconds = 1.5f;
  // A total above this cannot come from a 40 s board: refused.
  static constexpr int kMaxScore = 1'000'000;

  Ref<platform::GameObject> Match3gameplayObject;
  int Player_1Score = 0;
  int Player_2Score = 0;
  int GameTime = kGameTime;
  bool GameEndedbool = false;
  int winnerID = 0;

  GamemanagerMatch3();

  void awake() override;

  // The party countdown's end and an accepted replay (master client): "StartGameRPC" to All.
  void StartGame();
  void StartGameRPC();
  // From this device's board after every clearing step: "AddScoreRPC" to All.
  void AddScoreLocal(int playerId, int score);
  void AddScoreRPC(int playerId, int score);
  void UpdatePlayerScore();
  void SendReplayRequest();
  void MainMenu();

  void OnPlayerLeftRoom(const platform::Player& player) override;

  // This device's player number (1 on the master client).
  int own_number() const { return local_player_number(); }
  bool scoring_open() const { return match_state() == MatchState::Playing && !GameEndedbool; }
  // The clock of this match, seconds left (GameTime before the board shows).
  int seconds_left() const { return seconds_left_; }

 protected:
  void multiplayer_start() override { StartGame(); }
  int* score_of(int player_number) override;
  void begin_play() override;
  void on_results(int winner) override;

 private:
  platform::Routine StartGameTime();
  void set_board_shown(bool on);
  // The device whose board scored `playerId` sent this RPC.
  bool sent_by_player(int playerId) const;
  int seconds_left_ = kGameTime;
};

}  // namespace qb::games::match3
