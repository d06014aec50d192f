// Racer played through its scene on two devices and the in-process relay.
#include "games/racer/GameManager_Racer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "games/racer/CarController.h"
#include "games/racer/Checkpoint_Racer.h"
#include "games/racer/FinishLine_Racer.h"
#include "games/racer/Scene.h"
#include "platform/engine/Contact.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::games::racer {
namespace {

using testing::active;
using testing::text;

// Device 0 is the master client and plays as player 1 (Ann); device 1 is the friend and plays as
// player 2 (Bob). The helpers take that index and look objects up afresh on each call, because
// cars come and go with every race.
struct Racer : ::testing::Test {
  testing::Harness h{testing::game_options(register_scene)};
  Racer() {
    testing::open_game(h, kBuildIndex);
  }
  GameManager_Racer& game(int i) { return *h.device(i).scene()->find_component<GameManager_Racer>(); }
  // Null until this device's car has been spawned, and again once a result has removed it, so a
  // pointer must not be kept past the end of a race.
  CarController* mine(int i) {
    for (CarController* c : h.device(i).scene()->find_components<CarController>()) {
      if (c->is_mine()) return c;
    }
    return nullptr;
  }
  // The copy of the other player's car: on device 0 this is the friend's. It comes through the
  // relay, so it need not appear together with the own car.
  CarController* theirs(int i) {
    for (CarController* c : h.device(i).scene()->find_components<CarController>()) {
      if (!c->is_mine()) return c;
    }
    return nullptr;
  }
  // Both devices in a party, the countdown over, both cars on both screens.
  void online_race() {
    ASSERT_FALSE(testing::make_party(h).empty());
    // Controls open and remote cars appear at separate moments on the two devices, so all four
    // conditions are awaited before a test touches either car.
    ASSERT_TRUE(h.run_until([&] { return game(0).driving_open() && game(1).driving_open() && theirs(0) && theirs(1); },
                            40.0));
  }
  // Device i's car jumps onto the named gate and then to a bare stretch of road between gates.
  void visit(int i, const std::string& gate) {
    CarController* car = mine(i);
    ASSERT_NE(car, nullptr);
    const platform::Vec3 at = h.device(i).scene()->find(gate)->transform().position();
    // At rest the car stays on the gate while the trigger fires; with its old speed it could roll
    // on, away from the place under test.
    car->rb.get()->set_velocity({0.0f, 0.0f});
    car->transform().set_position(at);
    h.run_for(0.1);
    car = mine(i);  // gone when that gate ended the race
    if (!car) return;
    // The car has to leave the gate, because a trigger reports entering: the next visit, even to
    // the same gate, must begin from outside. The jump passes over the gates in between without
    // touching them.
    car->transform().set_position({5.0f, 0.0f, 0.0f});  // the right-hand straight: no gate there
    h.run_for(0.1);
  }
  // "F" stands for the finish line and other entries are checkpoint numbers, so "3" visits
  // "Checkpoint_3". Gates are visited strictly in list order.
  void visit_all(int i, const std::vector<std::string>& gates) {
    for (const std::string& g : gates) visit(i, g == "F" ? "FinishLine" : "Checkpoint_" + g);
  }
  // Checks the counters and their labels on both devices, so a lap that reached one device alone,
  // or changed a count without its text, fails here.
  void laps_are(int p1, int p2) {
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(game(i).Player_1Score, p1) << "device " << i;
      EXPECT_EQ(game(i).Player_2Score, p2) << "device " << i;
      EXPECT_EQ(text(h.device(i), "Player_1_TimeText"), std::to_string(p1)) << "device " << i;
      EXPECT_EQ(text(h.device(i), "Player_2_TimeText"), std::to_string(p2)) << "device " << i;
    }
  }
};

// A full lap for a car that has already crossed the line once. A car fresh from the grid first
// needs a single "F", which scores a point by itself.
const std::vector<std::string> kLap = {"1", "2", "3", "4", "5", "6", "F"};

TEST_F(Racer, TheRaceStartsWithNamesGridCountdownAndAClockThatStaysAt40) {
  ASSERT_FALSE(testing::make_party(h).empty());
  std::vector<std::string> shown;
  ASSERT_TRUE(h.run_until(
      [&] {
        if (active(h.friend_device(), "CountDownTimerObject")) {
          const std::string t = text(h.friend_device(), "CountDownText");
          // The condition is polled many times while one label is up, so a text is recorded only
          // when it differs from the last one. The list then shows the sequence, not the
          // durations.
          if (shown.empty() || shown.back() != t) shown.push_back(t);
        }
        EXPECT_FALSE(active(h.friend_device(), "SwipeController") && active(h.friend_device(), "CountDownTimerObject"));
        return game(1).driving_open();
      },
      40.0));
  EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "GO!"}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(text(h.device(i), "Player_1_NameText"), "Ann");
    EXPECT_EQ(text(h.device(i), "Player_2_NameText"), "Bob");
    EXPECT_EQ(mine(i)->CurrentCheckPoint, CarController::kAllPassed);
    EXPECT_TRUE(active(h.device(i), "Player_1_Name_Display") && active(h.device(i), "Player_2_Name_Display"));
  }
  // Both cars face the line with player 1's rotation, behind it and off its trigger.
  const platform::Vec3 line = h.master().scene()->find("FinishLine")->transform().position();
  // The grid puts car centres 1.5 units behind the line at x 0.5, so at x -1.0, which is below the
  // limit of -0.5. A forward x near 1 means facing +x, the driving direction there.
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(mine(i)->forward().x, 1.0f, 1e-4f);
    EXPECT_LT(mine(i)->transform().position().x, line.x - 1.0f);
  }
  // Five seconds of open race would take a running clock down to 35.
  h.run_for(5.0);
  EXPECT_EQ(text(h.master(), "GameTimeText"), "40");
  laps_are(0, 0);
}

TEST_F(Racer, LapsNeedTheFirstCrossingThenEveryCheckpointInOrder) {
  online_race();
  // A gate out of turn changes nothing. In "1", "3", "2", "3" the first 3 is ignored because 2 is
  // due, and the lap can still be completed. Driven backwards, 6 down to 2 are ignored and 1 is
  // taken, so the line finds 2 still due and gives no second point.
  const struct {
    const char* what;
    std::vector<std::string> gates;
    int laps;
  } cases[] = {
      {"the first crossing counts at once", {"F"}, 1},
      {"a whole lap after it", {"F", "1", "2", "3", "4", "5", "6", "F"}, 2},
      {"back over the line after crossing it", {"F", "F"}, 1},
      {"the circuit driven backwards", {"F", "6", "5", "4", "3", "2", "1", "F"}, 1},
      {"a checkpoint out of order", {"F", "1", "2", "4", "3", "5", "6", "F"}, 1},
      {"a skipped checkpoint, then gone back for", {"F", "1", "3", "2", "3", "4", "5", "6", "F"}, 2},
      {"the finish before the last checkpoint", {"F", "1", "2", "3", "4", "5", "F", "6"}, 1},
      {"no lap twice on one crossing", {"F", "1", "2", "3", "4", "5", "6", "F", "F"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each device holds its own pair of counts, so both are reset. Starting from zero also keeps
    // the totals at 2 or less, short of the 4 that would end the race and remove the cars.
    for (int i = 0; i < 2; ++i) game(i).Player_1Score = game(i).Player_2Score = 0;
    mine(1)->CurrentCheckPoint = CarController::kAllPassed;  // as at the start
    visit_all(1, c.gates);
    h.run_for(0.2);
    laps_are(0, c.laps);
  }
}

TEST_F(Racer, FourLapPointsEndTheRaceWithTheSameResultOnBothAndAReplayButton) {
  online_race();
  visit_all(0, {"F"});
  // Player 2 gets 1 point for the first crossing and 2 for the two laps, 3 in all; the extra lap
  // further down makes 4, the first count above 3.
  visit_all(1, {"F"});
  for (int lap = 0; lap < 2; ++lap) visit_all(1, kLap);
  h.run_for(0.3);
  laps_are(1, 3);
  EXPECT_FALSE(active(h.master(), "ResultsPanel")) << "3 lap points do not end the race";
  visit_all(1, kLap);
  // The master settles the race and the friend learns of it through the relay, so the panels need
  // not appear in the same frame.
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ResultsPanel") && active(h.friend_device(), "ResultsPanel"); }, 5.0));
  EXPECT_TRUE(active(h.friend_device(), "YouWinPanel"));
  EXPECT_TRUE(active(h.master(), "YoulosePanel"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(text(h.device(i), "ResultsText"), "Ann  1\nBob  4") << "device " << i;
    EXPECT_EQ(game(i).winnerID, 2) << "device " << i;
    EXPECT_TRUE(active(h.device(i), "ReplayButton")) << "a rematch can be asked for";
    EXPECT_FALSE(active(h.device(i), "SwipeController"));
  }
  // The cars are looked for after one more step, when their removal has gone through.
  h.step();
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(h.device(i).scene()->find_components<CarController>(true).empty());
  laps_are(1, 4);
}

TEST_F(Racer, EqualCountsAreADrawAndALateLapChangesNothing) {
  online_race();
  // The tie is written on the master alone, since it settles from its own counts. The friend can
  // pass laps_are(4, 4) below only if the result brings both counts to it.
  game(0).Player_1Score = game(0).Player_2Score = 4;
  game(0).GameEnded();
  ASSERT_TRUE(h.run_until([&] { return active(h.friend_device(), "DrawPanel"); }, 5.0));
  EXPECT_TRUE(active(h.master(), "DrawPanel"));
  // By now scoring_open() is false, so this lap must leave both counts at 4 instead of turning the
  // draw into a win for player 2.
  game(1).report_lap(2);
  h.run_for(0.3);
  laps_are(4, 4);
  EXPECT_TRUE(active(h.master(), "DrawPanel"));
  EXPECT_EQ(text(h.master(), "ResultsText"), "Ann  4\nBob  4");
}

TEST_F(Racer, OnlyTheOwnerDrivesAndSteeringNeedsSpeed) {
  online_race();
  CarController& car = *mine(1);
  const float turn0 = car.rb.get()->rotation();
  for (int k = 0; k < 10; ++k) {
    car.drive(1.0f, 0.0f);  // full lock at rest
    h.step();
  }
  EXPECT_NEAR(car.rb.get()->rotation(), turn0, 1e-3f) << "a car at rest does not turn";
  // The copy holds no body to drive, and its body component is kinematic, so forces do not move
  // it: its place comes from the owner's synced transform.
  EXPECT_EQ(theirs(0)->rb.get(), nullptr);
  EXPECT_EQ(theirs(0)->game_object().get_component<platform::Rigidbody2D>()->body_type,
            platform::RigidbodyType2D::Kinematic);

  const platform::Vec3 other0 = mine(0)->transform().position();
  auto* input = h.friend_device().subsystem<platform::Input>();
  input->press_key("up");
  h.run_for(0.6);
  input->press_key("left");
  h.run_for(0.3);
  input->release_key("left");
  input->release_key("up");
  h.run_for(0.5);
  // From x -1.0 on the grid, passing -0.5 takes more than half a unit of driving. Forward starts
  // at (1, 0), so a positive y means a turn to the left.
  EXPECT_GT(car.transform().position().x, -0.5f) << "the arrow keys drive the own car";
  EXPECT_GT(car.forward().y, 0.05f) << "and steer it left";
  EXPECT_NEAR(mine(0)->transform().position().x, other0.x, 1e-3f) << "the other car stays put";
  // The friend's car as the master sees it follows the friend's position.
  EXPECT_NEAR(theirs(0)->transform().position().x, car.transform().position().x, 0.5f);
}

TEST_F(Racer, OnTheOtherDeviceACarJudgesNoGate) {
  online_race();
  CarController& copy = *theirs(0);
  // In this state a judged finish line would score at once and make checkpoint 1 the next one due,
  // so a wrong judgement cannot go unnoticed. The contacts are passed in by hand, so the outcome
  // does not hang on physics reaching the copy.
  copy.CurrentCheckPoint = CarController::kAllPassed;
  platform::Collision contact;
  contact.other = h.master().scene()->find("FinishLine")->ref();
  copy.on_trigger_enter(contact);
  contact.other = h.master().scene()->find("Checkpoint_1")->ref();
  copy.on_trigger_enter(contact);
  h.run_for(0.3);
  laps_are(0, 0);
  EXPECT_EQ(copy.CurrentCheckPoint, CarController::kAllPassed);
}

TEST_F(Racer, BadValuesFromTheOtherDeviceAreIgnored) {
  online_race();
  // These calls leave from the friend's device, which plays as player 2, so a lap for player 1 has
  // the wrong sender.
  auto* v = game(1).game_object().get_component<platform::NetworkView>();
  v->rpc("NewLap", platform::RpcTarget::All, 1);   // a lap of the master's car, from the friend
  v->rpc("NewLap", platform::RpcTarget::All, 3);   // no such player
  v->rpc("NewLap", platform::RpcTarget::All, -1);
  // The three name calls break one condition each: the right number from a device that does not
  // own the car, then the owner with the wrong number, then the owner and the right number with
  // 200 characters.
  auto* copy = theirs(1)->game_object().get_component<platform::NetworkView>();
  copy->rpc("SetDisplayName", platform::RpcTarget::All, std::string("Mallory"), 1);  // not the car's owner
  mine(1)->game_object().get_component<platform::NetworkView>()->rpc("SetDisplayName", platform::RpcTarget::All,
                                                                     std::string("Eve"), 1);  // not its number
  mine(1)->game_object().get_component<platform::NetworkView>()->rpc("SetDisplayName", platform::RpcTarget::All,
                                                                     std::string(200, 'x'), 2);  // too long
  h.run_for(0.3);
  laps_are(0, 0);
  EXPECT_EQ(text(h.master(), "Player_1_Name_DisplayText"), "Ann");
  EXPECT_EQ(text(h.master(), "Player_2_Name_DisplayText"), "Bob");
}

TEST_F(Racer, WhenTheOtherPlayerLeavesTheStayerWinsAndTheRaceStops) {
  online_race();
  // One point is far from 4, so the win below can come only from the friend's leaving.
  visit_all(0, {"F"});
  h.friend_device().subsystem<platform::NetworkService>()->leave_room(false);
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "YouWinPanel"); }, 5.0));
  EXPECT_EQ(text(h.master(), "ResultsText"), "Your friend left the match.");
  h.step();
  EXPECT_TRUE(h.master().scene()->find_components<CarController>(true).empty()) << "the cars go";
  EXPECT_FALSE(active(h.master(), "SwipeController"));
  EXPECT_FALSE(active(h.master(), "Player_1_Name_Display"));
  // This leaves time for a second settlement, such as one from the counts 1 and 0, which would
  // replace the message.
  h.run_for(5.0);
  EXPECT_TRUE(active(h.master(), "YouWinPanel"));
  EXPECT_EQ(text(h.master(), "ResultsText"), "Your friend left the match.") << "no second result";
}

TEST_F(Racer, ReplaysStartCleanAndTheRelayKeepsNoCarsOfPastRaces) {
  online_race();
  const std::string room = h.master().subsystem<platform::NetworkService>()->room_name();
  // QB_LONG_PARTY_MATCHES=100 plays a long party by hand; CTest plays a few.
  const char* long_party = std::getenv("QB_LONG_PARTY_MATCHES");
  // Text that is not a number makes atoi return 0, which is raised to one race. Three is the
  // smallest number that reaches the growth check at the end of the loop.
  const int races = long_party ? std::max(1, std::atoi(long_party)) : 3;
  size_t objects = 0;
  for (int race = 0; race < races; ++race) {
    SCOPED_TRACE(race);
    visit_all(0, {"F"});
    // The first crossing plus three laps makes 4 points.
    for (int lap = 0; lap < 3; ++lap) visit_all(0, kLap);
    ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ResultsPanel") && active(h.friend_device(), "ResultsPanel"); }, 5.0));
    EXPECT_TRUE(active(h.master(), "YouWinPanel"));
    h.run_for(0.5);
    // Between races the room must hold no objects, or the cars of past races would pile up on the
    // relay.
    EXPECT_EQ(h.relay().core().room_object_count(room), 0u);
    ASSERT_TRUE(testing::click(h.friend_device(), "ReplayButton"));
    ASSERT_TRUE(h.run_until([&] { return active(h.master(), "AcceptButton"); }, 5.0));
    ASSERT_TRUE(testing::click(h.master(), "AcceptButton"));
    ASSERT_TRUE(h.run_until([&] { return game(0).driving_open() && game(1).driving_open() && theirs(0) && theirs(1); }, 10.0));
    laps_are(0, 0);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(h.device(i).scene()->find_components<CarController>().size(), 2u) << "device " << i;
      EXPECT_EQ(mine(i)->CurrentCheckPoint, CarController::kAllPassed);
    }
    // The baseline is taken after the second replay, so objects created once during the first
    // races do not count as growth; comparing starts with the third race.
    if (race == 1) objects = h.master().scene()->object_count();
    if (race > 1) {
      EXPECT_EQ(h.master().scene()->object_count(), objects) << "nothing grows from race to race";
    }
  }
}

}  // namespace
}  // namespace qb::games::racer
