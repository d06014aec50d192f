// Tower played through its scene on two devices and the in-process relay.
#include "games/tower/GameManagerTower.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/tower/CameraFollow_Tower.h"
#include "games/tower/Player_Tower.h"
#include "games/tower/PointsContainer.h"
#include "games/tower/Scene.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "relay/core/RelayCore.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::games::tower {
namespace {

using testing::active;
using testing::click;
using testing::text;

// The fixture runs the Tower scene on two devices joined by a relay. Device 0 is the master client
// and plays as player 1 ("Ann"), device 1 is the friend and plays as player 2 ("Bob"), so player p
// sits on device p - 1.
struct Tower : ::testing::Test {
  testing::Harness h{testing::game_options(register_scene)};
  Tower() {
    testing::open_game(h, kBuildIndex);
  }
  GameManagerTower& game(int i) { return *h.device(i).scene()->find_component<GameManagerTower>(); }
  PointsContainer& points(int i) { return *h.device(i).scene()->find_component<PointsContainer>(); }
  Player_Tower* figure(int i, int player) { return game(i).figure_of(player); }
  // Gives -1 while device i has no figure for that player; PointsContainer::step() turns that into
  // nullptr, which answer() stops on.
  int index_of(int i, int player) {
    Player_Tower* f = figure(i, player);
    return f ? f->TargetPointindex : -1;
  }
  int score(int i, int player) { return player == 1 ? game(i).Player_1Score : game(i).Player_2Score; }
  // The button panel is hidden while symbols are drawn and shown once a code is accepted, so ready
  // also means that device i holds this match's symbols.
  bool ready(int i) { return active(h.device(i), "OptionsButtonsPanel") && figure(i, 1) && figure(i, 2); }
  // Both devices in a party, the party countdown run, the match on with both figures.
  void online_match() {
    ASSERT_FALSE(testing::make_party(h).empty());
    ASSERT_TRUE(h.run_until([&] { return ready(0) && ready(1); }, 40.0));
  }
  // Player `player` presses the right symbol (or a wrong one) for its figure, on its own device.
  void answer(int player, bool right) {
    // The key is looked up at the figure's current index, so every call needs the effect of the
    // one before it.
    const int i = player - 1;
    const TowerPoint* step = points(i).step(index_of(i, player));
    ASSERT_NE(step, nullptr);
    const int correct = step->CorrectAnswer;
    // The wrong answer still lies within 1 to 4, so it is judged as wrong and not refused as out
    // of range: a correct 2 gives 3, a correct 4 gives 4 % 4 + 1 = 1.
    game(i).CheckAnswer(right ? correct : correct % 4 + 1);
    // The answer travels as an RPC; these frames let it arrive before index_of() is read again.
    h.step(2);
  }
  // The view of the scene object `name` on device i (to send what a modified app could send).
  platform::NetworkView& view_of(int i, const char* name) {
    return *h.device(i).scene()->find(name)->get_component<platform::NetworkView>();
  }
};

TEST_F(Tower, BothDevicesShowTheSameSymbolsDrawnByTheMaster) {
  online_match();
  // PoinsConfigCode is what the master drew, RecievedConfigKey what a device accepted through
  // AssignPoints. The master is compared with its own draw, the friend with the master.
  const std::string code = points(0).RecievedConfigKey;
  EXPECT_EQ(code, points(0).PoinsConfigCode);
  EXPECT_EQ(code, points(1).RecievedConfigKey);
  ASSERT_EQ(code.size(), static_cast<size_t>(kSteps));
  for (int s = 0; s < kSteps; ++s) {
    // A code character is one step's answer: '3' - '0' gives 3, which symbol_of() shows as "W".
    const int digit = code[static_cast<size_t>(s)] - '0';
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(points(i).step(s)->CorrectAnswer, digit);
      EXPECT_EQ(points(i).step(s)->Text3d->text, symbol_of(digit));
    }
  }
  EXPECT_EQ(text(h.master(), "Player_1_NameText"), "Ann");
  EXPECT_EQ(text(h.friend_device(), "Player_2_NameText"), "Bob");
}

// Answer sequences: the steps and scores on both devices, and the winner.
TEST_F(Tower, AnswerSequencesGiveTheSameStepsScoresAndWinnerOnBothDevices) {
  // With 12 steps top is 11: eleven right answers bring the index from 0 to 11, and the twelfth
  // answer ends the match.
  const int top = kSteps - 1;  // the index of the step below the top's answer
  auto rights = [](int n) { return std::vector<bool>(static_cast<size_t>(n), true); };
  auto then = [](std::vector<bool> v, std::initializer_list<bool> more) {
    v.insert(v.end(), more);
    return v;
  };
  // Index and score move apart at the ends. A wrong answer at the bottom lowers the score to -1
  // but keeps index 0; the answer that wins changes the score and leaves the index at 11, giving
  // 12 after a right one and 10 after a wrong one. Mid-way both move: three right and one wrong
  // give index 2 and score 2.
  const struct Case {
    const char* what;
    int player;
    std::vector<bool> answers;  // right or wrong, in order
    int index;                  // TargetPointindex afterwards
    int score;
    int winner;  // 0: the match goes on
  } cases[] = {
      {"right", 1, {true}, 1, 1, 0},
      {"wrong at the bottom stays at the bottom", 1, {false}, 0, -1, 0},
      {"two wrong from the start", 2, {false, false}, 0, -2, 0},
      {"wrong mid-way drops a step", 2, {true, true, true, false}, 2, 2, 0},
      {"right from below the top wins", 1, then(rights(top), {true}), top, top + 1, 1},
      {"wrong from below the top wins too", 2, then(rights(top), {false}), top, top - 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    online_match();
    for (bool right : c.answers) answer(c.player, right);
    // Each device moves its own copy of the figure, so both have to come to rest before positions
    // are compared.
    ASSERT_TRUE(
        h.run_until([&] { return !figure(0, c.player)->moving() && !figure(1, c.player)->moving(); }, 10.0));
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(index_of(i, c.player), c.index) << "device " << i;
      // 3 - player is the other player (1 gives 2, 2 gives 1), whose figure must not have moved.
      EXPECT_EQ(index_of(i, 3 - c.player), 0) << "device " << i;
      EXPECT_EQ(score(i, c.player), c.score) << "device " << i;
      EXPECT_EQ(text(h.device(i), c.player == 1 ? "Player_1_TimeText" : "Player_2_TimeText"),
                std::to_string(c.score));
      // The figure has arrived where its index says: on step index - 1 (step 0 at the bottom).
      Player_Tower* f = figure(i, c.player);
      // Index 2 stands on step 1, while index 0 and index 1 both stand on step 0.
      const platform::Vec3 stand = f->stand_point(c.index > 0 ? c.index - 1 : 0);
      EXPECT_NEAR(f->transform().position().y, stand.y, 1e-4f);
      EXPECT_FALSE(f->moving());
      // Device 0 expects its win panel for winner 1, device 1 for winner 2. With winner 0 the
      // checks below want both panels hidden.
      const bool winner_here = c.winner == (i == 0 ? 1 : 2);
      EXPECT_EQ(active(h.device(i), "YouWinPanel"), c.winner != 0 && winner_here) << "device " << i;
      EXPECT_EQ(active(h.device(i), "YoulosePanel"), c.winner != 0 && !winner_here) << "device " << i;
    }
    if (c.winner != 0) {
      EXPECT_FALSE(active(h.master(), "OptionsButtonsPanel")) << "no answers after the result";
      const std::string name = c.winner == 1 ? "Ann" : "Bob";
      // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
      // rest of the results text open.
      EXPECT_EQ(text(h.friend_device(), "ResultsText").rfind(name + " wins!", 0), 0u);
    }
    // A fresh party for the next case.
    for (int i = 0; i < 2; ++i) h.device(i).subsystem<platform::NetworkService>()->disconnect();
    h.run_for(1.0);
    // Scores, indexes and figures live in the scene, so loading it again starts the next case from
    // zero.
    h.load_scene(kBuildIndex);
    h.step();
  }
}

TEST_F(Tower, BothAnsweringFromTheTopAtOnceGetOneWinnerSettledByTheMaster) {
  online_match();
  // Both figures climb to index 11 in turn. From there any answer wins, so the fixed answer 1
  // below need not be the right symbol.
  for (int s = 0; s < kSteps - 1; ++s) {
    answer(1, true);
    answer(2, true);
  }
  // The same frame: each device sees its own answer first.
  game(0).CheckAnswer(1);
  // No frame runs between the two calls, so neither device has handled the other's answer when it
  // sends its own.
  game(1).CheckAnswer(1);
  h.run_for(1.0);
  // The two values must differ: exactly one device shows the win panel, and likewise exactly one
  // the lose panel.
  EXPECT_NE(active(h.master(), "YouWinPanel"), active(h.friend_device(), "YouWinPanel"));
  EXPECT_NE(active(h.master(), "YoulosePanel"), active(h.friend_device(), "YoulosePanel"));
  EXPECT_EQ(text(h.master(), "ResultsText"), text(h.friend_device(), "ResultsText"));
}

TEST_F(Tower, ABadSymbolCodeFromTheOtherDeviceIsRefused) {
  online_match();
  const std::string good = points(0).RecievedConfigKey;
  // A code that passes the form check, kept for the end, where only its sender is wrong.
  const std::string twelve_valid(static_cast<size_t>(kSteps), '2');
  const struct {
    std::string code;
    const char* fault;
  } cases[] = {
      {"123", "its length is 3"},
      {std::string(static_cast<size_t>(kSteps) + 1, '1'), "its length is 13"},
      {std::string(static_cast<size_t>(kSteps) - 1, '1') + "5", "other than the digits 1 to 4"},
      {std::string(static_cast<size_t>(kSteps) - 1, '1') + "0", "other than the digits 1 to 4"},
      {std::string(static_cast<size_t>(kSteps) - 1, '1') + "a", "other than the digits 1 to 4"},
      {"", "its length is 0"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that a message from an earlier case cannot satisfy the check
    // below.
    h.master().log().clear();
    // Straight to the master only: the friend's own copy would refuse it too.
    view_of(1, "PointsContainer").rpc("AssignPoints", platform::RpcTarget::Others, c.code);
    h.step(3);
    // A refused code must leave the accepted one in place, not overwrite part of it.
    EXPECT_EQ(points(0).RecievedConfigKey, good) << c.code;
    EXPECT_TRUE(h.master().log().contains(c.fault)) << c.code;
  }
  // Shows first that the code has no fault in itself, so the refusal that follows must come from
  // the check on the sender.
  EXPECT_EQ(PointsContainer::code_fault(twelve_valid, kSteps), std::nullopt);
  h.master().log().clear();
  view_of(1, "PointsContainer").rpc("AssignPoints", platform::RpcTarget::Others, twelve_valid);
  h.step(3);
  EXPECT_EQ(points(0).RecievedConfigKey, good) << "a well-formed code from the other device";
  EXPECT_TRUE(h.master().log().contains("not the master client"));
}

TEST_F(Tower, AnswersWithABadPlayerNumberOrAnswerAreRefused) {
  online_match();
  const struct {
    int player;
    int answer;
  } cases[] = {{0, 1}, {3, 1}, {-1, 2}, {1, 1}, {2, 0}, {2, 5}};  // {1, x}: the friend posing as player 1
  // The cases cover player numbers outside 1 and 2, a number that is not the sender's, and answers
  // on either side of 1 to 4. Sending to All makes each device judge the call, the sender's own
  // included.
  for (const auto& c : cases) {
    view_of(1, "GameManager").rpc("ValidateAnswer", platform::RpcTarget::All, c.player, c.answer);
    h.step(3);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(score(i, 1), 0) << c.player << " " << c.answer;
      EXPECT_EQ(score(i, 2), 0) << c.player << " " << c.answer;
      EXPECT_EQ(index_of(i, 2), 0);
    }
  }
  // A proper answer after the refusals shows that they did not block the player's later ones.
  answer(2, true);
  EXPECT_EQ(index_of(0, 2), 1) << "a sound answer still counts";
}

TEST_F(Tower, AnswersCountDuringTheCountdownAndTheCameraFollowsTheOwnFigure) {
  ASSERT_FALSE(testing::make_party(h).empty());
  ASSERT_TRUE(h.run_until([&] { return ready(0) && ready(1); }, 40.0));
  // Checked before and after the answers, so that both are known to fall within the countdown.
  ASSERT_TRUE(active(h.master(), "CountDownTimerObject"));
  answer(1, true);
  answer(1, true);
  // Player 1 answered on device 0; reading the index on device 1 shows that the answers also
  // counted there.
  EXPECT_EQ(index_of(1, 1), 2);
  EXPECT_TRUE(active(h.master(), "CountDownTimerObject"));
  auto* camera = h.master().scene()->find_component<CameraFollow_Tower>();
  ASSERT_NE(camera, nullptr);
  // Compares addresses: the target has to be the master's own figure object, not merely one at the
  // same place.
  EXPECT_EQ(camera->target.get(), &figure(0, 1)->game_object());
  h.run_for(3.0);
  const float goal = figure(0, 1)->transform().position().y + camera->yOffset;
  EXPECT_NEAR(camera->transform().position().y, goal, 0.05f);
  // A frame far longer than 1 / FollowSpeed closes the gap and stops there.
  answer(1, true);
  h.master().run_frame(5.0f);
  // Only the upper limit is tested: however long the frame, the camera may not rise past the
  // figure's height plus yOffset.
  EXPECT_LE(camera->transform().position().y,
            figure(0, 1)->transform().position().y + camera->yOffset + 1e-4f);
}

// A hundred matches in one party: each start clears the old figures, the relay keeps no figure of
// an earlier match, and the scenes, routines and delayed calls stay the size they were.
TEST_F(Tower, AHundredMatchesInOnePartyStartCleanAndNothingGrows) {
  const std::string code = testing::make_party(h);
  ASSERT_FALSE(code.empty());
  ASSERT_TRUE(h.run_until([&] { return ready(0) && ready(1); }, 40.0));
  const relay::RelayCore& relay = h.relay().core();
  struct Sizes {
    size_t objects, routines, invokes;
    bool operator==(const Sizes&) const = default;
  };
  auto sizes = [&](int i) {
    platform::Device& d = h.device(i);
    return Sizes{d.scene()->object_count(), d.scheduler().routine_count(), d.scheduler().invoke_count()};
  };
  // Holds each device's counts from match 2, the first match begun through Replay and Accept as
  // all later ones are. Match 1 began from the party countdown and is not used as the measure.
  Sizes first[2] = {};
  constexpr int kMatches = 100;
  for (int match = 1; match <= kMatches; ++match) {
    SCOPED_TRACE(match);
    // The winner alternates, player 2 in odd matches and player 1 in even ones, so both devices go
    // through winning and losing.
    const int winner = match % 2 == 0 ? 1 : 2;
    for (int s = 0; s < kSteps; ++s) answer(winner, true);
    ASSERT_TRUE(h.run_until([&] { return active(h.device(winner - 1), "YouWinPanel"); }, 5.0));
    // 2 - winner is the loser's device: winner 1 gives device 1, winner 2 gives device 0.
    ASSERT_TRUE(h.run_until([&] { return active(h.device(2 - winner), "YoulosePanel"); }, 5.0));
    // The climb's last move has arrived.
    ASSERT_TRUE(
        h.run_until([&] { return !figure(0, winner)->moving() && !figure(1, winner)->moving(); }, 5.0));
    for (int i = 0; i < 2; ++i) {
      // Exactly two figures: more would mean that an earlier match's figures had outlived the new
      // start.
      EXPECT_EQ(h.device(i).scene()->find_components<Player_Tower>(true).size(), 2u);
      if (match == 2) first[i] = sizes(i);
      if (match > 2) {
        EXPECT_EQ(sizes(i), first[i]) << "device " << i;
      }
    }
    EXPECT_LE(relay.room_object_count(code), 2u) << "the two figures of this match at most";
    // Leaves before asking for another replay, so the number of matches begun ends at exactly
    // kMatches.
    if (match == kMatches) break;
    ASSERT_TRUE(click(h.friend_device(), "ReplayButton"));
    ASSERT_TRUE(h.run_until([&] { return active(h.master(), "AcceptButton"); }, 5.0));
    ASSERT_TRUE(click(h.master(), "AcceptButton"));
    // The winner finished with score 12 and index 11, so zeros show that device 0 has begun the
    // new match.
    ASSERT_TRUE(h.run_until(
        [&] { return ready(0) && ready(1) && score(0, winner) == 0 && index_of(0, winner) == 0; }, 10.0));
    EXPECT_EQ(points(0).RecievedConfigKey, points(1).RecievedConfigKey);
  }
  EXPECT_EQ(game(0).matches_begun(), kMatches);
  EXPECT_EQ(game(1).matches_begun(), kMatches);
}

TEST_F(Tower, TheOneWhoStaysWinsWhenTheOtherLeaves) {
  online_match();
  // One step is far from the top, so the win that follows can come only from the other player
  // leaving.
  answer(1, true);
  h.friend_device().subsystem<platform::NetworkService>()->disconnect();
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "YouWinPanel"); }, 10.0));
  // A replay needs the other player to accept it, and there is none now.
  EXPECT_FALSE(active(h.master(), "ReplayButton"));
  EXPECT_FALSE(active(h.master(), "OptionsButtonsPanel")) << "nothing left to answer";
}

}  // namespace
}  // namespace qb::games::tower
