#pragma once
#include <vector>

#include "games/balloon_pop/BalloonPicture.h"
#include "party/MatchFlow.h"
#include "party/MenuController.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Templates.h"

namespace qb::platform {
class GameObject;
class Text;
}  // namespace qb::platform

namespace qb::shell {
class Soundmanager;
}

namespace qb::games::balloon_pop {

class Balloon;
class MainMenuScript;
using party::PanelRef;
using party::TextRef;
using platform::Ref;

// Balloon pop: coloured balloons rise from the bottom at random places and speeds and the players
// pop them by tapping; a popped balloon is a point and a match lasts 30 seconds. In single player a
// computer opponent pops a random balloon every 0.5 to 1.5 seconds. Online the master client
// creates the balloons, runs the clock and counts every pop, so both devices see the same balloons,
// time and totals.
class GamePlay : public party::MatchFlow {
 public:
  Ref<shell::Soundmanager> sound_manager;
  int user_score = 0;      // single player
  int opponent_score = 0;  // single player: the computer
  int time = 30;           // seconds left on the match clock
  float min_time = 0.4f;   // seconds, shortest wait between two balloons
  float max_time = 1.0f;   // seconds, longest wait between two balloons
  bool is_game_playing = false;
  platform::Template balloon_sample;     // single player
  platform::Template balloon_sample_MP;  // online, created by networked spawn
  // Every balloon created on this device and not yet popped; ones removed at the top stay as
  // dead entries.
  std::vector<Ref<platform::GameObject>> instantiated_balloons;
  TextRef time_txt;
  TextRef user_score_txt;      // the player (single player), player 1 (online)
  TextRef opponent_socre_txt;  // the computer (single player), player 2 (online)
  PanelRef level_clear_dialogue;
  PanelRef level_fail_dialogue;
  PanelRef level_Draw_dialogue;  // online only
  TextRef Player_1_ScoreText;
  TextRef Player_2_ScoreText;
  int Player_1_Score = 0;
  int Player_2_Score = 0;
  std::vector<BalloonPicture> ballon_sp;          // the four balloon colours
  std::vector<BalloonPicture> balloon_pintch_sp;  // the popped picture of each, same order
  std::vector<Ref<platform::GameObject>> instantiating_positions;
  Ref<platform::GameObject> final_pos;  // its height is where balloons rise to
  Ref<platform::GameObject> ballons_parent;
  bool IsMP = false;
  int r = 0;  // colour index of the balloon last created
  PanelRef RestartGameButton_Win;
  PanelRef RestartGameButton_Lose;
  bool ResultShown = false;

  GamePlay();

  void awake() override;

  // Single player: the menu's Play button and the restart.
  void StartGame();
  // Online, on the master client: the party countdown and an accepted replay.
  void StartGameMP();

  // RPC receivers.
  void StartGame_Multiplayer();
  void UpdateTime_MP(int x);
  void AddUpdatedScore(int PlayerNUM);

  // A single-player balloon finished its pop after the player's tap.
  void user_tapped_this_balloon(platform::GameObject& obj);
  // An online balloon finished its pop for that player.
  void addScore(int PlayerNUM, platform::GameObject& tapedBaloon);
  void Check_Game_Results();
  // A short swell of the object's scale.
  void Scale_Object(platform::GameObject& ob);
  // The results' replay button: single player restarts, online asks the other player.
  void Replay();

  // Seconds a balloon takes to rise, drawn for each new balloon.
  static constexpr float kMinRiseSeconds = 4.0f;
  static constexpr float kMaxRiseSeconds = 8.0f;
  static constexpr int kMatchSeconds = 30;

 protected:
  void multiplayer_start() override { StartGameMP(); }
  // The relay is gone: the match stops and a panel with a way back says so.
  void OnDisconnected(const std::string& cause) override;
  int* score_of(int player_number) override;
  std::string result_value(int player_number) override;
  void on_replay_confirmed() override;
  void begin_play() override;

 private:
  friend class Balloon;

  platform::Routine GenerateBalloons();
  platform::Routine GameTimer();
  platform::Routine ComputerOpponent();
  platform::Routine GenerateBalloonsMP();
  platform::Routine GameTimerMP();
  platform::Routine DelayedResultsForMP();

  MainMenuScript* main_menu() const;
  // A spawn position drawn uniformly; the origin when the scene has none.
  platform::Vec3 random_spawn_position();
  // Gives the balloon colour `color` (pictures at their natural size) and starts its rise to the
  // height of `final_pos` over `seconds`.
  void dress_and_launch(platform::GameObject& balloon, int color, float seconds);
  // Takes a balloon off this device's list; false when it was not listed.
  bool unlist(const platform::GameObject& balloon);
  void show_score(const TextRef& text, int score);
  void stop_match_routines();
  // Fills the shown dialog's board: both players' balloons (the computer's alone).
  void write_dialog_board(platform::GameObject& dialog, int winner);
};

}  // namespace qb::games::balloon_pop
