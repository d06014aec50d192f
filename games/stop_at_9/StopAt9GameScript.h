#pragma once
#include <string>

#include "party/MatchFlow.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class Text;
}

namespace qb::games::stop_at_9 {

using platform::Ref;

// Stop at 9: after "3", "2", "1", "GO" a stopwatch runs, visible only up to 4 s; the player stops it
// as close to 9 s as possible. Online, both devices time their own player and compare distances.
class StopAt9GameScript : public party::MatchFlow {
 public:
  Ref<platform::Text> StopAt9TimerText;
  float Player_1_Time = 0.0f;
  float Player_2_Time = 0.0f;
  bool ISMP = false;
  float StopAt9Timer = 0.0f;
  bool Stoped = false;
  int playerNumber = 0;
  int playerDone = 0;
  float P1Result = 0.0f;
  float P2Result = 0.0f;
  float TempR = 0.0f;

  StopAt9GameScript();

  void awake() override;
  void start() override;

  void StartMPGame();
  void StartGameStopAt9();
  void StopTimer();
  void PlayersTimes_MP(int playerNumber, float time);
  void Replay();
  void MainMenu();

 protected:
  void multiplayer_start() override { StartMPGame(); }
  void on_other_left() override;
  // The card's rows: how far each stop was from 9 seconds.
  std::string result_value(int player_number) override;
  std::string result_target(int winner) override;

 private:
  bool other_left_ = false;  // the other player left this match: no second time will come
  platform::Routine Startgame();
  platform::Routine StartTimer();
  platform::Routine ShowResults_SP();
  platform::Routine ShowResults_MP();
  void PlayerTimeSP(float t);
};

}  // namespace qb::games::stop_at_9
