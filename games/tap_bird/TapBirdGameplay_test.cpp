// Tap bird played through its scene: alone on one device, online on two devices and the
// in-process relay.
#include "games/tap_bird/TapBirdGameplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "games/tap_bird/JumpButton.h"
#include "games/tap_bird/Ring_TapBird.h"
#include "games/tap_bird/RingsGenerator_TapBird.h"
#include "games/tap_bird/Scene.h"
#include "games/tap_bird/Tapbird_Player.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/net/InProcessRelay.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "relay/core/RelayCore.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::games::tap_bird {
namespace {

using testing::active;
using testing::text;

// Starts from the scene's standard game options and overrides the device count alone, so the
// fixtures differ in how many devices they run and in nothing else.
testing::HarnessOptions options(int devices) {
  testing::HarnessOptions o = testing::game_options(register_scene);
  o.devices = devices;
  return o;
}

// Common ground of both fixtures: the derived one picks the device count, and the constructor
// opens the game, so a test body starts with the scene already loaded. Helpers take a device
// index, 0 for the master and 1 for the friend.
struct TapBirdBase : ::testing::Test {
  testing::Harness h;
  explicit TapBirdBase(int devices) : h(options(devices)) {
    testing::open_game(h, kBuildIndex);
  }
  // Looked up afresh on each call and dereferenced unchecked: the device must have a tap bird
  // scene loaded, and a reference kept across a scene reload would dangle.
  TapBirdGameplay& game(int i) { return *h.device(i).scene()->find_component<TapBirdGameplay>(); }
  std::vector<Tapbird_Player*> birds(int i) {
    return h.device(i).scene()->find_components<Tapbird_Player>(true);
  }
  // The bird this device owns, or null once it has been removed. The destroyed() test keeps a bird
  // that is already gone from being returned while the scene still lists it.
  Tapbird_Player* mine(int i) {
    for (Tapbird_Player* b : birds(i)) {
      if (b->is_mine() && !b->game_object().destroyed()) return b;
    }
    return nullptr;
  }
  std::vector<Ring_TapBird*> rings(int i) { return h.device(i).scene()->find_components<Ring_TapBird>(); }
  // Null when the course has no ring marked last, for example before the rings have spawned.
  Ring_TapBird* last_ring(int i) {
    for (Ring_TapBird* r : rings(i)) {
      if (r->isLastRing) return r;
    }
    return nullptr;
  }
  // Puts the bird just before `target` at its height, so the next steps carry it through.
  void fly_into(Tapbird_Player& bird, platform::Vec3 target) {
    // The bird must already be Flying, since its trigger handler ignores contacts in other states.
    // At 2.5 units per second the 0.3 gap takes 0.12 s, so the 0.3 s the tests run afterwards is
    // enough. Zero vertical speed leaves it little time to sink away from the target.
    bird.transform().set_position({target.x - 0.3f, target.y, 0.0f});
    bird.rb->set_velocity({bird.MoveForwordSpeed, 0.0f});
  }
  platform::Vec3 finish_line(int i) {
    return h.device(i).scene()->find("FinishLine")->transform().position();
  }
};

// --- alone --------------------------------------------------------------------------------------------

struct TapBirdAlone : TapBirdBase {
  TapBirdAlone() : TapBirdBase(1) {}
  platform::Device& d() { return h.device(0); }
  // A failed ASSERT here returns from this helper alone, so the test body would carry on after it.
  // The 7 s limit leaves some slack over the countdown from 5 to 1.
  void start_flight() {
    ASSERT_TRUE(testing::click(d(), "PlayButton"));
    ASSERT_TRUE(h.run_until([&] { return game(0).GameStarted; }, 7.0));
  }
};

TEST_F(TapBirdAlone, CountsDownFiveToOneThenTheBirdFliesForwardAndNeitherButtonNorSpaceFlapsBefore) {
  ASSERT_TRUE(testing::click(d(), "PlayButton"));
  std::vector<std::string> shown;
  Tapbird_Player* bird = mine(0);
  ASSERT_NE(bird, nullptr);
  const platform::Vec3 spawn = bird->transform().position();
  bool pressed = false;
  ASSERT_TRUE(h.run_until(
      [&] {
        if (active(d(), "CountDownTimerObject")) {
          const std::string t = text(d(), "CountDownText");
          // The lambda runs over and over while one number stands, so a text is stored only when
          // it differs from the last one. That leaves one entry for each number in the order
          // shown.
          if (shown.empty() || shown.back() != t) shown.push_back(t);
          // The key goes up on the pass after the press, so it stays down in between and the
          // bird's update has the chance to see it. Releasing it in the same pass would prove
          // nothing.
          if (pressed) d().subsystem<platform::Input>()->release_key("space");
          if (!pressed && t == "3") {
            // The button and the space key both do nothing during the countdown.
            if (auto* j = game(0).jumpButton.get()) j->Jump();
            d().subsystem<platform::Input>()->press_key("space");
            pressed = true;
          }
        }
        return game(0).GameStarted;
      },
      7.0));
  EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  // Exact equality holds because the bird is kinematic until StartPlayer: gravity does not act on
  // it, Jump returns early while it is Waiting, and update ignores the space key until
  // GameStarted.
  EXPECT_EQ(bird->transform().position(), spawn) << "nothing moved the bird before the start";
  h.run_for(0.5);
  // More than 1 unit in 0.5 s needs over 2 units per second without a single flap, so the speed
  // must come from StartPlayer.
  EXPECT_GT(bird->transform().position().x, spawn.x + 1.0f) << "alone the bird starts with its forward speed";
  EXPECT_FALSE(active(d(), "Player_2NameOBJ"));
  EXPECT_EQ(text(d(), "Player_1_NameText"), "Ann");
}

// Covers Jump replacing the whole velocity before it adds its force. The three starting velocities
// are a fast fall, a rise with no forward speed, and a forward speed of 7; each must end with the
// same result.
TEST_F(TapBirdAlone, AFlapSetsTheForwardSpeedAndTheSameLiftWhateverTheBirdWasDoing) {
  start_flight();
  Tapbird_Player* bird = mine(0);
  ASSERT_NE(bird, nullptr);
  // Negative means no lift recorded yet. The first case supplies the reference that the later ones
  // are compared with, which works because a real lift is expected to be above 2.
  float lift = -1.0f;
  for (const platform::Vec2 before :
       {platform::Vec2{2.5f, -6.0f}, platform::Vec2{0.0f, 3.0f}, platform::Vec2{7.0f, 0.0f}}) {
    SCOPED_TRACE(std::to_string(before.x) + ", " + std::to_string(before.y));
    // Back to height 0 before each case, so that the flaps and falls of earlier cases do not add
    // up and carry the bird to the ground or the ceiling.
    bird->transform().set_position({bird->transform().position().x, 0.0f, 0.0f});
    bird->rb->set_velocity(before);
    bird->Jump();
    // Jump only queues a force; the vertical speed shows after a physics step has applied it, so
    // the velocity is read after stepping.
    h.step();
    const platform::Vec2 v = bird->rb->velocity();
    EXPECT_NEAR(v.x, bird->MoveForwordSpeed, 1e-3f);
    EXPECT_GT(v.y, 2.0f);
    if (lift < 0.0f) lift = v.y;
    // Within one physics step's gravity (a frame holds one or two 0.02 s steps).
    EXPECT_NEAR(v.y, lift, 0.21f) << "the vertical speed before the flap is discarded";
  }
}

TEST_F(TapBirdAlone, OnTheGroundTheBirdHidesAndComesBackASecondLaterOneUnitBackAtPlayerOnesHeight) {
  start_flight();
  Tapbird_Player* bird = mine(0);
  ASSERT_NE(bird, nullptr);
  // Nobody flaps, so gravity alone brings the bird down to the ground.
  ASSERT_TRUE(h.run_until([&] { return bird->flight() == Tapbird_Player::Flight::Down; }, 10.0));
  const float fell_at = bird->transform().position().x;
  EXPECT_FALSE(bird->Picture->active_self());
  bird->Jump();  // a frozen bird does not flap itself forward unseen
  // The two waits straddle the respawn delay of 1 s: at 0.9 s the bird must still be down, at 1.1
  // s it must be flying again.
  h.run_for(0.9);
  EXPECT_EQ(bird->flight(), Tapbird_Player::Flight::Down);
  EXPECT_NEAR(bird->transform().position().x, fell_at, 1e-3f);
  h.run_for(0.2);
  EXPECT_EQ(bird->flight(), Tapbird_Player::Flight::Flying);
  EXPECT_TRUE(bird->Picture->active_self());
  // The respawn restores no forward speed, so x stays where it was put until the next flap. The
  // bird is dynamic again and already falling, which is why y has the wider tolerance.
  EXPECT_NEAR(bird->transform().position().x, fell_at - 1.0f, 0.05f);
  EXPECT_NEAR(bird->transform().position().y, game(0).Player_1_SparnPoint.y, 0.1f);
}

TEST_F(TapBirdAlone, TheCourseStepsFourUnitsARingWithinItsBandAndMarksOnlyTheLastRing) {
  start_flight();
  auto* gen = d().scene()->find_component<RingsGenerator_TapBird>();
  ASSERT_EQ(gen->SP_Rings.size(), 10u);
  // Holds the height of the previous ring, beginning with the generator's start, because the limit
  // on a step applies between neighbours and not from the start height.
  float y = gen->StartingPosition.y;
  for (size_t k = 0; k < gen->SP_Rings.size(); ++k) {
    const platform::Vec3 p = gen->SP_Rings[k]->transform().position();
    // The first ring stands one step past the start, not on it: index 0 is at +4 and index 9 at
    // +40.
    EXPECT_FLOAT_EQ(p.x, gen->StartingPosition.x + 4.0f * static_cast<float>(k + 1)) << "ring " << k + 1;
    EXPECT_LE(std::abs(p.y - y), gen->Pisitioning_Ymax + 1e-4f);
    EXPECT_GE(p.y, gen->LowestRingY);
    EXPECT_LE(p.y, gen->HighestRingY);
    EXPECT_EQ(gen->SP_Rings[k]->get_component<Ring_TapBird>()->isLastRing, k + 1 == gen->SP_Rings.size());
    y = p.y;
  }
}

// The band here is -1.4 to 1.3. From 1.0 a step of 0.8 would reach 1.8, so it is subtracted and
// gives 0.2; from -1.0 a step of -0.8 would reach -1.8 and gives -0.2 instead. A height exactly on
// the edge, 1.3 + 0, is kept.
TEST(TapBirdCourse, AStepThatWouldLeaveTheBandGoesTheOtherWay) {
  const struct {
    float previous, step, expected;
  } cases[] = {{0.0f, 0.8f, 0.8f},
               {1.0f, 0.8f, 0.2f},
               {-1.0f, -0.8f, -0.2f},
               {1.3f, 0.0f, 1.3f},
               {0.0f, -1.0f, -1.0f}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(RingsGenerator_TapBird::next_height(c.previous, c.step, -1.4f, 1.3f), c.expected)
        << c.previous << " + " << c.step;
  }
}

TEST_F(TapBirdAlone, RingsScoreOnceAndTheLastRingEndsWithWinFromFiveRingsAndLossBelow) {
  start_flight();
  // Two rounds in one scene on either side of the winning count: 4 rings must lose and 5 must win.
  // The second round is started by the replay click at the end of the first.
  for (const int collected : {4, 5}) {
    SCOPED_TRACE(collected);
    ASSERT_TRUE(h.run_until([&] { return game(0).GameStarted; }, 7.0));
    // The bird and the rings are fetched again in each round, since a replay replaces them and
    // pointers from the round before would be stale.
    Tapbird_Player* bird = mine(0);
    std::vector<Ring_TapBird*> course;
    for (auto& r : d().scene()->find_component<RingsGenerator_TapBird>()->SP_Rings) {
      course.push_back(r->get_component<Ring_TapBird>());
    }
    // The first rings, one of them twice: a ring already taken gives nothing.
    for (int k = 0; k < collected - 1; ++k) {
      fly_into(*bird, course[static_cast<size_t>(k)]->transform().position());
      h.run_for(0.3);
      ASSERT_EQ(game(0).Player_1_Score, k + 1);
    }
    // The second pass through ring 0 must leave the score alone, as the bird's trigger handler
    // skips a ring whose IsCollected is set.
    fly_into(*bird, course[0]->transform().position());
    h.run_for(0.3);
    EXPECT_EQ(game(0).Player_1_Score, collected - 1);
    fly_into(*bird, course.back()->transform().position());
    h.run_for(0.3);
    EXPECT_EQ(game(0).Player_1_Score, collected) << "the last ring scores";
    EXPECT_EQ(bird->flight(), Tapbird_Player::Flight::Finished) << "... and ends the flight at once";
    EXPECT_EQ(text(d(), "Player_1_ScoreText"), std::to_string(collected));
    // The finish falls within the 0.3 s run above, so after 1.5 s more at most 1.8 s have passed
    // and the panel must still be hidden. Another 0.7 s takes the total past 2 s.
    h.run_for(1.5);
    EXPECT_FALSE(active(d(), "ResultsPanel")) << "the result comes 2 s after the finish";
    h.run_for(0.7);
    EXPECT_TRUE(active(d(), "ResultsPanel"));
    EXPECT_EQ(active(d(), "YouWinPanel"), collected >= 5);
    EXPECT_EQ(active(d(), "YoulosePanel"), collected < 5);
    EXPECT_EQ(mine(0), nullptr) << "the finished bird is gone";
    ASSERT_TRUE(testing::click(d(), "ReplayButton"));
    h.step();
    EXPECT_FALSE(active(d(), "ResultsPanel"));
    // One bird and ten rings show that the finished bird and the old course were cleared instead
    // of being left beside the new ones.
    EXPECT_EQ(birds(0).size(), 1u);
    EXPECT_EQ(rings(0).size(), 10u) << "a new course replaces the old one";
  }
}

// Goes through the finish line's tag and not through isLastRing. No ring was taken, so the score
// stays 0, which is below five and gives the losing panel.
TEST_F(TapBirdAlone, TheFinishLineEndsTheFlightLikeTheLastRing) {
  start_flight();
  fly_into(*mine(0), finish_line(0));
  h.run_for(0.3);
  EXPECT_EQ(game(0).Player_1_Score, 0);
  ASSERT_TRUE(h.run_until([&] { return active(d(), "YoulosePanel"); }, 3.0));
}

// --- online -------------------------------------------------------------------------------------------

struct TapBirdOnline : TapBirdBase {
  TapBirdOnline() : TapBirdBase(2) {}
  // Both devices in a party, the party countdown and the match's countdown run, both birds up.
  void online_match() {
    // Only the first match needs a party. After a replay the two devices are still in their room
    // and matches_begun() is no longer 0, so this goes straight to waiting for the start.
    if (game(0).matches_begun() == 0) {
      ASSERT_FALSE(testing::make_party(h).empty());
    }
    // The 40 s limit has to cover the party countdown followed by the match's own countdown, and
    // both devices must have started, not just the master.
    ASSERT_TRUE(h.run_until([&] { return game(0).GameStarted && game(1).GameStarted; }, 40.0));
    h.step(2);
  }
  // Writes the fields directly on both devices, with no message between them. Setting one device
  // alone would let the two disagree about the outcome, and the score labels on screen are not
  // refreshed.
  void scores(int p1, int p2) {
    for (int i = 0; i < 2; ++i) {
      game(i).Player_1_Score = p1;
      game(i).Player_2_Score = p2;
    }
  }
  bool both_results() {
    return active(h.master(), "ResultsPanel") && active(h.friend_device(), "ResultsPanel");
  }
  // The friend asks and the master accepts. Both result panels must be up before this is called,
  // and the request has to reach the master before there is anything to accept.
  void replay() {
    ASSERT_TRUE(testing::click(h.friend_device(), "ReplayButton"));
    ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ReplayRequestRecieved"); }, 5.0));
    ASSERT_TRUE(testing::click(h.master(), "AcceptButton"));
    online_match();
  }
};

TEST_F(TapBirdOnline, BothFlyTheMastersCourseEachOwnsItsBirdAndSeesTheOthers) {
  online_match();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rings(i).size(), 10u);
    ASSERT_NE(last_ring(i), nullptr);
    EXPECT_EQ(birds(i).size(), 2u);
    ASSERT_NE(mine(i), nullptr);
    EXPECT_EQ(mine(i)->rb->body_type, platform::RigidbodyType2D::Dynamic);
    EXPECT_EQ(text(h.device(i), "Player_1_NameText"), "Ann");
    EXPECT_EQ(text(h.device(i), "Player_2_NameText"), "Bob");
  }
  // Each ring's height is built on that of the ring before, so equal positions at the end of the
  // course indicate that both devices hold the same course.
  EXPECT_EQ(last_ring(0)->transform().position(), last_ring(1)->transform().position());
  // Online, StartPlayer gives no forward speed, so before its first flap the bird still has the x
  // of its spawn point.
  EXPECT_FLOAT_EQ(mine(1)->transform().position().x, game(1).Player_2_SparnPoint.x);
  for (Tapbird_Player* b : birds(0)) {
    if (!b->is_mine()) {
      EXPECT_EQ(b->rb->body_type, platform::RigidbodyType2D::Kinematic) << "a copy stays kinematic";
    }
  }
}

// Finishing first ends the match but does not win it: in the first case the master finishes with 6
// rings against 8 and loses. The finisher alternates between the devices so that neither role is
// favoured.
TEST_F(TapBirdOnline, TheFirstFinishEndsTheMatchAndTheRingCountsDecideTheSameOutcomeOnBoth) {
  const struct {
    const char* name;
    int finisher;  // device whose bird finishes
    int p1, p2;    // ring counts when it does
    const char* master_panel;
    const char* friend_panel;
  } cases[] = {{"the finisher has fewer rings", 0, 6, 8, "YoulosePanel", "YouWinPanel"},
               {"equal counts draw", 1, 7, 7, "DrawPanel", "DrawPanel"},
               {"the friend finishes behind", 1, 3, 2, "YouWinPanel", "YoulosePanel"}};
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (first) {
      online_match();
    } else {
      replay();
    }
    first = false;
    scores(c.p1, c.p2);
    // The finish line is used instead of the last ring because the last ring would add a point and
    // spoil the prepared counts.
    fly_into(*mine(c.finisher), finish_line(c.finisher));
    ASSERT_TRUE(h.run_until([&] { return both_results(); }, 5.0));
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(active(h.device(i), i == 0 ? c.master_panel : c.friend_panel)) << "device " << i;
      EXPECT_EQ(text(h.device(i), "ResultsText"),
                "Ann  " + std::to_string(c.p1) + "\nBob  " + std::to_string(c.p2));
    }
  }
}

TEST_F(TapBirdOnline, BothBirdsFinishingGiveOneResultAndRingsInTheLastSecondCount) {
  online_match();
  // Starting level at 2 to 2 makes the friend's late ring decisive: if it counts the friend wins 3
  // to 2, and if it were dropped the match would be a draw.
  scores(2, 2);
  fly_into(*mine(0), finish_line(0));
  h.run_for(0.3);
  // The friend takes a ring within the second before the results, then finishes too.
  mine(1)->transform().set_position(
      {rings(1).front()->transform().position().x - 0.3f, rings(1).front()->transform().position().y, 0.0f});
  mine(1)->rb->set_velocity({2.5f, 0.0f});
  h.run_for(0.3);
  fly_into(*mine(1), finish_line(1));
  ASSERT_TRUE(h.run_until([&] { return both_results(); }, 5.0));
  // Taken once the results are up and compared 2 s later, so that a second finish which started
  // another match or altered the result would be noticed.
  const int begun = game(0).matches_begun();
  h.run_for(2.0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(active(h.device(i), i == 0 ? "YoulosePanel" : "YouWinPanel")) << "device " << i;
    EXPECT_EQ(text(h.device(i), "ResultsText"), "Ann  2\nBob  3");
  }
  EXPECT_EQ(game(0).matches_begun(), begun);
}

TEST_F(TapBirdOnline, ARingTheOtherBirdTookStillScoresForThisOne) {
  online_match();
  Ring_TapBird* ring0 = rings(0).front();
  // The position is copied because both birds are sent to the same spot. The first pass collects
  // the ring on the master's device, and the friend's bird must still find its own uncollected.
  const platform::Vec3 at = ring0->transform().position();
  fly_into(*mine(0), at);
  h.run_for(0.4);
  fly_into(*mine(1), at);
  h.run_for(0.4);
  // Both counts are checked on both devices: each bird's point is decided by its owner and has to
  // reach the other side as well.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(game(i).Player_1_Score, 1) << "device " << i;
    EXPECT_EQ(game(i).Player_2_Score, 1) << "device " << i;
    EXPECT_EQ(text(h.device(i), "Player_2_ScoreText"), "1");
  }
}

TEST_F(TapBirdOnline, BothBirdsRespawnAtPlayerOnesHeightOnBothDevices) {
  online_match();
  Tapbird_Player* friend_bird = mine(1);
  ASSERT_TRUE(h.run_until([&] { return friend_bird->flight() == Tapbird_Player::Flight::Down; }, 10.0));
  const float fell_at = friend_bird->transform().position().x;
  // The limit of 1.2 s is the 1 s respawn delay plus 0.2 s for the Respawn_MP message to come
  // round to its sender.
  ASSERT_TRUE(h.run_until([&] { return friend_bird->flight() == Tapbird_Player::Flight::Flying; }, 1.2));
  EXPECT_NEAR(friend_bird->transform().position().x, fell_at - 1.0f, 0.1f);
  // Player 1's height is expected although this is player 2's bird, because put_back uses that
  // spawn point for both.
  EXPECT_NEAR(friend_bird->transform().position().y, game(1).Player_1_SparnPoint.y, 0.15f);
  // Gives Respawn_MP time to reach the master, where it moves the copy and shows its picture
  // again.
  h.run_for(0.2);
  for (Tapbird_Player* b : birds(0)) {
    if (!b->is_mine()) {
      EXPECT_TRUE(b->Picture->active_self()) << "the copy shows again on the master";
    }
  }
}

TEST_F(TapBirdOnline, ReplaysLeaveNoGhostBirdsAndNothingGrowsOverManyMatches) {
  online_match();
  const std::string room = h.master().subsystem<platform::NetworkService>()->room_name();
  size_t objects = 0;
  // QB_LONG_PARTY_MATCHES=100 plays a long party by hand; CTest plays a few.
  const char* long_party = std::getenv("QB_LONG_PARTY_MATCHES");
  // Unset means 6 matches. Text that is not a number makes atoi return 0, which max raises to 1,
  // so the loop runs at least once.
  const int matches = long_party ? std::max(1, std::atoi(long_party)) : 6;
  for (int match = 0; match < matches; ++match) {
    SCOPED_TRACE(match);
    // Even matches are finished by the master's bird and odd ones by the friend's, through the
    // last ring; the finish line stands in when the device has no rings.
    fly_into(*mine(match % 2),
             rings(match % 2).empty() ? finish_line(0) : last_ring(match % 2)->transform().position());
    ASSERT_TRUE(h.run_until([&] { return both_results(); }, 5.0));
    replay();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(birds(i).size(), 2u) << "device " << i << ": one own bird and one copy";
      EXPECT_EQ(rings(i).size(), 10u) << "device " << i;
    }
    // Ten rings and two birds make 12. A bird or course left over from an earlier match would
    // raise the count on the relay even if both scenes looked right.
    EXPECT_EQ(h.relay().core().room_object_count(room), 12u) << "the relay keeps this course and two birds";
    // The baseline is taken after the second replay, so objects created once during the first
    // matches do not count as growth. With the default 6 matches, the four rounds after it must
    // equal it exactly.
    if (match == 1) objects = h.master().scene()->object_count();
    if (match > 1) {
      EXPECT_EQ(h.master().scene()->object_count(), objects);
    }
  }
}

// The calls go out from the friend's own GameManager view, so the master sees the friend as their
// sender. Each one breaks a single rule, and the scores and the countdown are checked after each
// to show which one got through.
TEST_F(TapBirdOnline, MessagesThatDoNotComeFromTheRightDeviceOrCarryBadValuesChangeNothing) {
  online_match();
  platform::NetworkView* friend_view =
      h.friend_device().scene()->find("GameManager")->get_component<platform::NetworkView>();
  const struct {
    const char* rpc;
    std::vector<int> args;
  } bad[] = {{"UpdateMP_Score", {1, 1}},   // the friend claims a ring for player 1
             {"UpdateMP_Score", {3, 1}},   // no such player
             {"UpdateMP_Score", {2, 50}},  // a ring is one point
             {"MPcointDown", {3}},         // only the master counts down
             {"StartrPlayer_MP", {}}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.rpc);
    platform::RpcArgs args;
    for (int a : b.args) args.emplace_back(std::int32_t{a});
    // Others leaves out the sender, so with two devices the master alone receives the call.
    friend_view->send_rpc(b.rpc, platform::RpcTarget::Others, args);
    h.step(3);
    EXPECT_EQ(game(0).Player_1_Score, 0);
    EXPECT_EQ(game(0).Player_2_Score, 0);
    EXPECT_FALSE(active(h.master(), "CountDownTimerObject"));
  }
  // A name label may only be set by the bird's owner.
  Tapbird_Player* masters_copy_on_friend = nullptr;
  // On the friend's device the bird that is not its own is the copy of the master's. A call sent
  // through that copy has the friend as sender but the master as owner, which is what from_owner()
  // has to refuse.
  for (Tapbird_Player* p : birds(1)) {
    if (!p->is_mine()) masters_copy_on_friend = p;
  }
  ASSERT_NE(masters_copy_on_friend, nullptr);
  masters_copy_on_friend->game_object().get_component<platform::NetworkView>()->rpc(
      "SetDisplayName", platform::RpcTarget::All, std::string("Mallory"), 1);
  h.step(3);
  EXPECT_NE(text(h.master(), "Player_1_Name_DisplayText"), "Mallory");
}

TEST_F(TapBirdOnline, WhenTheOtherLeavesTheStayerFliesOnToTheFinishAndGetsAResult) {
  // Each case needs an intact party, and the leave breaks it up, so each builds its own harness
  // with two devices. The fixture's harness is not used.
  for (const bool during_countdown : {false, true}) {
    SCOPED_TRACE(during_countdown ? "left during the countdown" : "left in flight");
    testing::Harness fresh(options(2));
    fresh.device(0).settings().set_string("PlayerName", "Ann");
    fresh.device(1).settings().set_string("PlayerName", "Bob");
    fresh.load_scene(kBuildIndex);
    fresh.step();
    ASSERT_FALSE(testing::make_party(fresh).empty());
    auto& g1 = *fresh.friend_device().scene()->find_component<TapBirdGameplay>();
    ASSERT_TRUE(fresh.run_until([&] { return active(fresh.friend_device(), "CountDownTimerObject"); }, 40.0));
    if (!during_countdown) {
      ASSERT_TRUE(fresh.run_until([&] { return g1.GameStarted; }, 10.0));
    }
    // The master is the one who leaves, so the friend also loses the device that drives the
    // countdown.
    fresh.master().subsystem<platform::NetworkService>()->leave_room(false);
    // In the flight case this holds at once. In the countdown case it shows that the friend's
    // flight starts without the master.
    ASSERT_TRUE(fresh.run_until([&] { return g1.GameStarted; }, 10.0)) << "the stayer is not stranded";
    Tapbird_Player* bird = nullptr;
    for (Tapbird_Player* b : fresh.friend_device().scene()->find_components<Tapbird_Player>()) {
      if (b->is_mine()) bird = b;
    }
    ASSERT_NE(bird, nullptr);
    // The leave by itself must not produce a result; the panel may come only after the stayer's
    // bird has crossed the finish line below.
    EXPECT_FALSE(active(fresh.friend_device(), "ResultsPanel")) << "nothing happens at the leave";
    const platform::Vec3 finish = fresh.friend_device().scene()->find("FinishLine")->transform().position();
    bird->transform().set_position({finish.x - 0.3f, finish.y, 0.0f});
    bird->rb->set_velocity({2.5f, 0.0f});
    ASSERT_TRUE(fresh.run_until([&] { return active(fresh.friend_device(), "ResultsPanel"); }, 5.0));
  }
}

TEST_F(TapBirdOnline, ARejectedReplayLeavesTheRejecterOutAndShowsTheRequesterTheRejection) {
  online_match();
  fly_into(*mine(0), finish_line(0));
  ASSERT_TRUE(h.run_until([&] { return both_results(); }, 5.0));
  ASSERT_TRUE(testing::click(h.friend_device(), "ReplayButton"));
  // Checked without a step in between: the click itself must switch the requester to the waiting
  // panel, before the master has received anything.
  EXPECT_TRUE(active(h.friend_device(), "WaotingForReplayResponse"));
  EXPECT_FALSE(active(h.friend_device(), "YouWinPanel")) << "the requester's banner goes";
  ASSERT_TRUE(h.run_until([&] { return active(h.master(), "ReplayRequestRecieved"); }, 5.0));
  ASSERT_TRUE(testing::click(h.master(), "RejectButton"));
  ASSERT_TRUE(h.run_until([&] { return active(h.friend_device(), "ReplayRequestRejected"); }, 5.0));
  EXPECT_FALSE(active(h.friend_device(), "WaotingForReplayResponse"));
  // A few steps let the rejecter leave the room and reload its scene before both are checked.
  h.step(3);
  EXPECT_FALSE(h.master().subsystem<platform::NetworkService>()->in_room());
  EXPECT_TRUE(active(h.master(), "main_menu_screen")) << "the rejecter's scene reloaded";
}

}  // namespace
}  // namespace qb::games::tap_bird
