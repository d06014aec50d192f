#pragma once
#include <string>

#include "party/MatchFlow.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Templates.h"

namespace qb::games::tap_bird {

using platform::Ref;

class JumpButton;
class Tapbird_Player;

// Tap bird's game manager: a side-scrolling flight through a course of rings, a point a ring.
//
// Alone: a 5-second countdown, the flight, and 2 s after the finish the win (5 rings or more) or
// the loss. Online: the master lays out one course for both, counts down and starts both birds;
// each device flies its own bird and announces its own rings; the first bird to finish ends the
// match on both devices, and a second later the master settles the outcome from its copy of the
// ring counts (more rings wins, equal counts draw), which both devices show.
class TapBirdGameplay : public party::MatchFlow {
 public:
  static constexpr int kCountdownSeconds = 5;
  static constexpr int kRingsToWinAlone = 5;
  static constexpr float kResultsDelaySP = 2.0f;  // seconds from the finish to the result, alone
  static constexpr float kResultsDelayMP = 1.0f;  // online

  Ref<JumpButton> jumpButton;
  platform::Template Bird_SP;
  platform::Template Bird_MP_p1;
  platform::Template Bird_MP_p2;
  int Player_1_Score = 0;
  int Player_2_Score = 0;
  platform::Vec3 Player_1_SparnPoint{0.0f};
  platform::Vec3 Player_2_SparnPoint{0.0f};
  bool GameStarted = false;
  bool IsMp = false;

  TapBirdGameplay();

  void awake() override;
  void start() override;

  // Starts.
  void Inite_SP();
  void Inite_MP();
  // RPC receivers.
  void initMP();
  void MPcointDown(int x);
  void StartrPlayer_MP();
  void UpdateMP_Score(int p, int s);
  void EndGameRPC();
  // Called by the bird.
  void AddScoreSP(int x);
  void AddScoreMP(int player, int Score);
  void EndGame_SP();
  void EndGameMP();
  // Buttons.
  void SendReplayRequest();
  // The results' replay button and the menu's Replay: a new flight alone, a request online.
  void Replay();
  // The match's Menu button and the results' Leave: alone, back to this game's menu; online,
  // out of the party and back to the menu.
  void MainMenu();

  // This device's player number in the current match (1 alone and on the master client), fixed
  // when the match began: a master switch after the creator leaves does not swap the players.
  int own_number() const { return IsMp ? match_player_number() : 1; }
  // Whether this device's flight is over (its bird finished).
  bool finished() const { return end_seen_; }

 protected:
  void multiplayer_start() override { Inite_MP(); }
  int* score_of(int player_number) override;
  // Nothing ends the match when the other player leaves: the stayer flies on to the finish. Left
  // alone before the flight started, this device counts the rest down itself.
  void on_other_left() override;

 private:
  platform::Routine StartSP(Ref<Tapbird_Player> p);
  platform::Routine StartMP();
  platform::Routine CountDownAlone();
  void GameEnded();
  void GameEnded_MP();
  // Removes every bird in the scene: this device's own (the relay forgets it) and the copies.
  void clear_birds();
  void show_single_player_result();
  bool from_master() const;       // the RPC being run comes from the master client (or this device alone)
  bool from_player(int p) const;  // ... from the device of player p

  bool end_seen_ = false;  // this match's end ("EndGameRPC", or the finish alone) has been seen
};

}  // namespace qb::games::tap_bird
