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
inline constexpr int kSecondFamilyScene = 92;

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

// Second family: master-only "StartGameRPC", names by member list, "AnounceWinner", the stayer wins.
class SecondFamilyManager : public party::MatchFlow {
 public:
  int Player_1Score = 0;
  int Player_2Score = 0;
  bool GameEndedbool = false;
  platform::Ref<platform::GameObject> ReplayRequestButton;
  float match_seconds = 10.0f;
  int starts = 0;

  SecondFamilyManager();
  void awake() override;
  void start() override;
  void StartGame();
  void StartGameRPC();
  void AddScoreRPC(int player);
  void GameEnded();
  void AnounceWinner();
  void SendReplayRequest();
  void Score();

 protected:
  void multiplayer_start() override { StartGame(); }
  platform::GameObject* replay_request_button() override { return ReplayRequestButton.get(); }
  void begin_play() override;

 private:
  platform::Routine match_clock();
};

void register_test_game(platform::SceneRegistry& registry);

}  // namespace qb::testing
