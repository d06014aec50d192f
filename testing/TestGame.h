#pragma once
// A small game for the party framework's own tests (not shipped): one scene per game-manager
// family, built from the same shared menus as the real games. A point is scored with the
// "ScoreButton"; the match ends after `match_seconds`.
#include "party/MatchFlow.h"
#include "party/MenuController.h"
#include "party/PartyManager.h"

namespace qb::platform {
class SceneRegistry;
}

namespace qb::testing {

inline constexpr int kFirstFamilyScene = 91;
inline constexpr int kSecondFamilyScene = 92;        // announced by scores
inline constexpr int kSecondFamilyByWinnerScene = 93;  // announced by the winner's number

class TestMenu : public party::MenuController {
 public:
  party::TextRef Player_1_TimeText;
  party::TextRef Player_2_TimeText;
  party::TextRef Player_1_NameText;
  party::TextRef Player_2_NameText;

  explicit TestMenu(party::MenuTraits traits) : MenuController(traits) {}
  void awake() override;
  void Replay() override;  // leave (cancel the connection) and go to the hub

 protected:
  void start_single_player() override;
};

class TestParty : public party::PartyManager {
 public:
  TestParty() : PartyManager({}) {}
  explicit TestParty(party::PartyTraits traits) : PartyManager(traits) {}
  void awake() override;

 protected:
  void start_match() override;
};

// First family: "StartGame" to All, "UpdateMPscore", "GameOver" to All from the master.
class FirstFamilyManager : public party::MatchFlow {
 public:
  int Player_1_Score = 0;
  int Player_2_Score = 0;
  bool IsMP = false;
  float match_seconds = 10.0f;
  int starts = 0;  // how many matches began on this device

  FirstFamilyManager();
  explicit FirstFamilyManager(party::FlowTraits traits) : MatchFlow(traits) {}
  void awake() override;
  void start() override;
  void StartGame_MP();
  void StartGame();
  void GameOver();
  void Restartgame();
  void MainMenu();
  void Score();  // the local player scores a point

 protected:
  void multiplayer_start() override { StartGame_MP(); }
  int* score_of(int player) override;
  void show_scores() override;
  void begin_play() override;

 private:
  platform::Routine match_clock();
};

// Second family: master-only "StartGameRPC", "AnounceWinner" settled by the master, the stayer
// wins. The "FinishButton" ends the match from this device (a finish line, a last platform).
class SecondFamilyManager : public party::MatchFlow {
 public:
  int Player_1Score = 0;
  int Player_2Score = 0;
  bool GameEndedbool = false;
  float match_seconds = 10.0f;
  int starts = 0;
  int results = 0;  // how many times the game's own result steps ran

  SecondFamilyManager();
  explicit SecondFamilyManager(party::FlowTraits traits) : MatchFlow(traits) {}
  void awake() override;
  void start() override;
  void StartGame();
  void StartGameRPC();
  void AddScoreRPC(int player);
  void SendReplayRequest();
  void Score();
  void Finish();

 protected:
  void multiplayer_start() override { StartGame(); }
  int* score_of(int player) override;
  void show_scores() override;
  void begin_play() override;
  void on_results(int winner) override;

 private:
  platform::Routine match_clock();
};

// The traits of the test game's scenes, for tables of cases that change one of them.
party::FlowTraits first_family_traits();
party::FlowTraits second_family_traits(party::FlowTraits::Announce announce);

enum class TestFamily { First, Second };
// Registers one more test scene at `build_index` with the given traits.
void register_test_scene(platform::SceneRegistry& registry, int build_index, TestFamily family,
                         party::FlowTraits flow, party::MenuTraits menu = {}, party::PartyTraits party = {});
void register_test_game(platform::SceneRegistry& registry);

}  // namespace qb::testing
