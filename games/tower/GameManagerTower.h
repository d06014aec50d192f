#pragma once
#include <string>

#include "party/MatchFlow.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Templates.h"

namespace qb::platform {
class GameObject;
}

namespace qb::games::tower {

using platform::Ref;
class Player_Tower;

// Tower: both players climb the same tower of symbols by pressing the symbol of the step above
// their figure; a right answer climbs a step (+1), a wrong one drops a step (-1, never below the
// bottom). Any answer given from the step below the top wins.
//
// The master client draws the symbols for each match ("AssignPoints"); every answer goes to All
// ("ValidateAnswer") and each device judges it against its own copy of the symbols, so both
// devices move both figures alike. The first finish the master client learns of is the winner it
// announces ("AnounceWinner" with the winner's number).
class GameManagerTower : public party::MatchFlow {
 public:
  Ref<platform::GameObject> Player_1Spawn;
  Ref<platform::GameObject> Player_2Spawn;
  platform::Template Player_1_Prefab;
  platform::Template Player_2_Prefab;
  int Player_1Score = 0;
  int Player_2Score = 0;
  Ref<Player_Tower> Player_1;
  Ref<Player_Tower> Player_2;
  bool GameEndedbool = false;

  GameManagerTower();

  void awake() override;
  void update() override;

  void StartGame();
  void StartGameRPC();
  // An answer button (1 "O", 2 "X", 3 "W", 4 "Z").
  void CheckAnswer(int x);
  void ValidateAnswer(int playerID, int AnswerOption);
  void UpdatePlayerScore();
  void OnPlayerLeftRoom(const platform::Player& player) override;
  void SendReplayRequest();
  // The gameplay screen's Menu button: leave the party and go back to the hub.
  void MainMenu();

  // The figure of player 1 or 2 on this device: the registered one, else the one its owner spawned
  // (an answer can arrive before the figure's registration); nullptr when there is none yet.
  Player_Tower* figure_of(int player_number);
  void register_figure(int player_number, Player_Tower& figure);

 protected:
  void multiplayer_start() override { StartGame(); }
  int* score_of(int player_number) override;
  void begin_play() override;
  void on_results(int winner) override;
  std::string results_text(int winner) override;

 private:
  // The player number of the device that sent the RPC being run (1 master client, 2 the other);
  // 0 when unknown.
  int sender_number() const;
  void destroy_figures();

  int winner_ = 0;  // this match's announced winner, 0 before the result
};

}  // namespace qb::games::tower
