// Balloon pop played through its scene: single player against the computer on one device, online
// on two. Taps go through the input model at the balloons' screen positions, as a finger would.
#include "games/balloon_pop/GamePlay.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "games/balloon_pop/Balloon.h"
#include "games/balloon_pop/MainMenuScript.h"
#include "games/balloon_pop/NetworkManager.h"
#include "games/balloon_pop/Scene.h"
#include "platform/render/model/SpriteRenderer.h"
#include "platform/ads/AdService.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingSoundOutput.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::games::balloon_pop {
namespace {

using platform::Device;
using platform::GameObject;
using testing::active;
using testing::click;
using testing::text;

constexpr float kNoBalloons = 100.0f;  // a spawn wait longer than any match

// Fixture for all the tests here. The harness runs two devices side by side, the master and the
// friend; single-player tests use the master alone. The constructor opens the game before it wraps
// the balloon templates, because the wrapping looks them up by name and asserts that they are
// there.
struct BalloonPop : ::testing::Test {
  testing::Harness h;
  explicit BalloonPop(double one_way_delay = 0.0, float frame_seconds = 1.0f / 60.0f)
      : h(options(one_way_delay, frame_seconds)) {
    testing::open_game(h, kBuildIndex);
    count_balloons_made();
  }
  static testing::HarnessOptions options(double one_way_delay, float frame_seconds) {
    testing::HarnessOptions o = testing::game_options(register_scene, frame_seconds);
    o.one_way_delay = one_way_delay;
    return o;
  }

  // Counts the copies the master makes of either balloon template from now on.
  int made = 0;
  // Puts a counting builder in place of each balloon template under the same name, so the game
  // spawns as usual and made goes up by one per copy. Just the master's templates are wrapped;
  // copies built on the friend do not count.
  void count_balloons_made() {
    for (const char* name : {"Balloon", "Balloon_MP"}) {
      const platform::Templates::Builder* build = m().templates().find(name);
      ASSERT_NE(build, nullptr) << name;
      // The builder is copied into the lambda, since build points at the registry's entry for this
      // very name and the lambda has to outlive both that entry and this loop.
      m().templates().add(name, [this, inner = *build](GameObject& root) {
        ++made;
        inner(root);
      });
    }
  }

  Device& m() { return h.master(); }
  Device& f() { return h.friend_device(); }
  // Looked up afresh on each call, so after a scene reload it gives the new scene's object. Do not
  // keep the reference across a reload.
  GamePlay& game(Device& d) { return *d.instances().get<GamePlay>(); }
  // Includes balloons that are playing their pop animation; callers that want a live one must
  // check popped(), as tappable does.
  std::vector<Balloon*> balloons(Device& d) { return d.scene()->find_components<Balloon>(); }

  // A balloon in the open part of the screen (below the HUD, above the bottom), not yet popped.
  static bool in_the_open(const Balloon& b) {
    const float y = b.transform().position().y;
    return y > -4.5f && y < 3.0f;
  }
  // The first match in scene order, or null when no balloon qualifies at this moment.
  Balloon* tappable(Device& d) {
    for (Balloon* b : balloons(d)) {
      if (!b->popped() && in_the_open(*b)) return b;
    }
    return nullptr;
  }
  Balloon* wait_for_tappable(Device& d) {
    Balloon* found = nullptr;
    // The condition stores its result as it tests it, so the balloon found in the last frame is
    // the one returned. After 12 seconds without one the result is null, which callers assert on.
    // The pointer is good only until that balloon is destroyed.
    h.run_until([&] { return (found = tappable(d)) != nullptr; }, 12.0);
    return found;
  }
  // A balloon of the master's whose copy on the friend is in the open too.
  std::pair<Balloon*, Balloon*> wait_for_shared() {
    std::pair<Balloon*, Balloon*> found{nullptr, nullptr};
    h.run_until(
        [&] {
          for (Balloon* b : balloons(m())) {
            // A balloon already popped on the master is treated like one without a copy, so the
            // single test below rejects both.
            Balloon* copy = b->popped() ? nullptr : copy_on(f(), *b);
            if (copy && in_the_open(*b) && in_the_open(*copy) && !copy->popped()) {
              found = {b, copy};
              return true;
            }
          }
          return false;
        },
        12.0);
    return found;
  }
  // Puts a finger down on the balloon's picture (the tap lands in the next frame) and lifts it.
  void press(Device& d, const Balloon& b) {
    // The tap is aimed through the device's main camera: the balloon's world position becomes a
    // screen point and goes in as pointer input, so the game's own hit test decides what was
    // touched.
    const auto* cam = platform::Camera::main(d);
    ASSERT_NE(cam, nullptr);
    const platform::Vec3 p = cam->world_to_screen_point(b.transform().position());
    auto* input = d.subsystem<platform::Input>();
    input->pointer_down({p.x, p.y});
    input->pointer_up({p.x, p.y});
  }
  // Unlike press, this runs a frame, so the tap has been handled on return. Use press when two
  // devices must tap within the same frame.
  void tap(Device& d, const Balloon& b) {
    press(d, b);
    h.step();
  }
  // For networked balloons: the view component is dereferenced without a check.
  static int view_id(const Balloon& b) { return b.game_object().get_component<platform::NetworkView>()->view_id; }
  // The copy of a networked balloon on a device, by its view id; null once it is gone there.
  Balloon* copy_on(Device& d, int id) {
    auto* v = d.subsystem<platform::NetworkService>()->find_view(id);
    return v ? v->game_object().get_component<Balloon>() : nullptr;
  }
  Balloon* copy_on(Device& d, const Balloon& b) { return copy_on(d, view_id(b)); }

  void play_single(float spawn_wait = -1.0f) {
    // Setting both ends of the range to one value makes the wait constant: with 2.0 a balloon
    // comes every 2 seconds. The negative default leaves the range alone.
    if (spawn_wait > 0.0f) game(m()).min_time = game(m()).max_time = spawn_wait;
    ASSERT_TRUE(click(m(), "PlayButton"));
  }
  // Party made, the 20-second party countdown and the 5-second in-game countdown run: balloons
  // start on the master.
  void online_match(float spawn_wait = -1.0f) {
    // Set on the master alone, since the master creates the balloons for both devices, and before
    // the match so that the first wait already uses it.
    if (spawn_wait > 0.0f) game(m()).min_time = game(m()).max_time = spawn_wait;
    // The party countdown's length is a scene value; a short one keeps the tests quick.
    m().instances().get<NetworkManager>()->WaitTimeForPartyMode = 2;
    ASSERT_FALSE(testing::make_party(h).empty());
    // The timer routine starts when the in-game countdown ends, so on return the clock is running
    // on the master. The 30 seconds leave ample room for the 2-second party countdown and the
    // 5-second one after it.
    ASSERT_TRUE(h.run_until([&] { return game(m()).is_routine_running("GameTimerMP"); }, 30.0));
  }
  // Runs to the end of the clock (and, online, to the result dialog two seconds later).
  void run_out_the_clock(Device& d) {
    // Returns in the first frame in which this device sees the match as over. The 5 seconds beyond
    // the 30-second match are slack.
    ASSERT_TRUE(h.run_until([&] { return !game(d).is_game_playing; }, 35.0));
  }
};

struct BalloonPopSlowNetwork : BalloonPop, ::testing::WithParamInterface<double> {
  // GetParam is static, so it can be called here although the base that provides it is constructed
  // after BalloonPop.
  BalloonPopSlowNetwork() : BalloonPop(GetParam()) {}
};

// --- single player --------------------------------------------------------------------------------

TEST_F(BalloonPop, PlayStartsAtOnceAndTheClockRunsDownFromTheSceneValue) {
  ASSERT_TRUE(click(m(), "PlayButton"));
  EXPECT_EQ(m().settings().get_string("GameMode"), "SP");
  EXPECT_FALSE(game(m()).IsMP);
  EXPECT_TRUE(game(m()).is_game_playing);
  EXPECT_FALSE(active(m(), "CountDownTimerObject")) << "no countdown before a single-player match";
  EXPECT_FALSE(active(m(), "Player_1Name"));
  EXPECT_FALSE(active(m(), "Player_2Name"));
  EXPECT_EQ(text(m(), "time_txt"), "30");
  h.run_for(1.0);
  EXPECT_EQ(text(m(), "time_txt"), "29");
  // From 30 the clock has gone to 29 after one second; 28 more bring it to 1 with the match still
  // on, and the next second ends it.
  h.run_for(28.0);
  EXPECT_EQ(text(m(), "time_txt"), "1");
  EXPECT_TRUE(game(m()).is_game_playing);
  h.run_for(1.0);
  EXPECT_EQ(text(m(), "time_txt"), "0");
  EXPECT_FALSE(game(m()).is_game_playing);
  EXPECT_TRUE(active(m(), "level_clear_dialogue") || active(m(), "level_fail_dialogue"));
}

TEST_F(BalloonPop, AtMostOneLastBalloonAppearsAfterTheClockRunsOut) {
  play_single();
  run_out_the_clock(m());
  const int before = made;
  // One second is the longest default wait, so a wait begun just before the clock ran out has
  // ended by now and its balloon is counted.
  h.run_for(1.0);
  EXPECT_LE(made - before, 1) << "the generation checks the clock before its wait, not after";
  const int after = made;
  h.run_for(3.0);
  EXPECT_EQ(made, after) << "and nothing after that";
}

TEST_F(BalloonPop, BalloonsRiseAtRandomPlacesAndColours) {
  play_single();
  std::set<float> xs;
  std::set<float> reds;  // the balloon pictures' red channels tell the four colours apart
  // 600 frames of a sixtieth of a second are 10 seconds, which at waits of 0.4 to 1.0 seconds
  // gives roughly 10 to 25 balloons to sample.
  for (int frame = 0; frame < 600; ++frame) {
    h.step();
    for (Balloon* b : balloons(m())) {
      // Exact floats work as set keys because a balloon rises straight up: its x stays what its
      // spawn position gave it, so the set ends with one entry per position.
      xs.insert(b->transform().position().x);
      reds.insert(b->game_object().get_component<platform::SpriteRenderer>()->color.r);
      EXPECT_EQ(b->transform().local_scale(), platform::Vec3{1.0f});
      EXPECT_EQ(b->transform().parent(), &m().scene()->find("ballons_parent")->transform());
    }
  }
  EXPECT_EQ(xs.size(), 5u) << "all five spawn positions";
  EXPECT_EQ(reds.size(), 3u) << "red, yellow and green/blue";
  ASSERT_FALSE(balloons(m()).empty());
  Balloon* b = balloons(m()).back();
  const float y0 = b->transform().position().y;
  h.step(10);
  EXPECT_GT(b->transform().position().y, y0) << "balloons rise";
}

TEST_F(BalloonPop, ATappedBalloonPopsOnceAndScoresOnceForThePlayer) {
  // Written before the reload so that the scene starts with the sound setting in place; the pop
  // sound is counted below.
  m().settings().set_int("SoundVolume", 1);
  h.load_scene(kBuildIndex);
  h.step();
  auto& sound = static_cast<platform::RecordingSoundOutput&>(m().subsystem<platform::AudioSystem>()->output());
  play_single(2.0f);  // the computer finds nothing and stays out of this
  Balloon* b = wait_for_tappable(m());
  ASSERT_NE(b, nullptr);
  GameObject& burst = b->transform().child(0)->game_object();
  // A Ref rather than a pointer, because it turns false once the balloon is destroyed. After the
  // half second below, b and burst must not be used.
  const auto balloon = b->game_object().ref();
  tap(m(), *b);
  ASSERT_TRUE(b->popped());
  EXPECT_TRUE(b->game_object().active_self()) << "the pop animation plays first";
  tap(m(), *b);  // a second tap during the animation finds no collider
  EXPECT_GT(burst.transform().local_scale().x, 1.0f) << "the popped picture swells first";
  h.run_for(0.5);
  EXPECT_EQ(game(m()).user_score, 1);
  EXPECT_EQ(text(m(), "user_score_txt"), "1");
  EXPECT_EQ(sound.count(platform::RecordingSoundOutput::Op::Play, "pop"), 1);
  EXPECT_FALSE(balloon) << "destroyed once scored";
  // A destroyed balloon still on the list would show as a dead entry. The first one comes after 2
  // seconds and needs at least 4 to rise, so no balloon has died at the top yet.
  for (const auto& listed : game(m()).instantiated_balloons) {
    EXPECT_TRUE(listed) << "none has reached the top yet, so the popped one left the list";
  }
}

TEST_F(BalloonPop, TheComputerOpponentPopsBalloonsUntilItFindsNone) {
  struct Case {
    float spawn_wait;  // seconds between balloons
    bool opponent_scores;
  };
  // With the first balloon only after 2 s the list is empty at the computer's first check (at most
  // 1.5 s in): it stays idle for the whole match although balloons come later.
  for (const Case c : {Case{0.5f, true}, Case{2.0f, false}}) {
    SCOPED_TRACE(c.spawn_wait);
    // Reloading gives each case a new match with scores at zero. The spawn wait is set after it,
    // on the newly loaded object.
    h.load_scene(kBuildIndex);
    h.step();
    play_single(c.spawn_wait);
    h.run_for(10.0);
    // There are balloons on screen in both cases, so an idle opponent is explained by its early
    // check and not by a lack of balloons.
    EXPECT_FALSE(balloons(m()).empty());
    EXPECT_EQ(game(m()).is_routine_running("ComputerOpponent"), c.opponent_scores);
    EXPECT_EQ(game(m()).opponent_score > 0, c.opponent_scores);
    EXPECT_EQ(text(m(), "opponent_socre_txt"), std::to_string(game(m()).opponent_score));
  }
}

TEST_F(BalloonPop, BalloonsThatReachTheTopAreRemovedWithoutScoring) {
  play_single(2.0f);  // the computer goes idle at once
  h.run_for(9.0);
  // A reference to the live list, so the checks at the end see the entries added after this point.
  const auto& listed = game(m()).instantiated_balloons;
  ASSERT_FALSE(listed.empty());
  EXPECT_FALSE(listed.front()) << "the first balloon left at the top";
  run_out_the_clock(m());
  h.run_for(9.0);
  EXPECT_TRUE(balloons(m()).empty());
  EXPECT_EQ(game(m()).user_score, 0);
  EXPECT_EQ(game(m()).opponent_score, 0);
  // One balloon every 2 seconds over a 30-second match makes about 15 entries, and removal at the
  // top takes none of them off the list.
  EXPECT_GE(listed.size(), 10u) << "they stay listed as dead entries";
}

TEST_F(BalloonPop, SinglePlayerResultsWinOnMorePointsAndLoseOnATie) {
  // No balloons at all: 0 to 0 is a loss.
  play_single(kNoBalloons);
  run_out_the_clock(m());
  EXPECT_TRUE(active(m(), "level_fail_dialogue"));
  EXPECT_FALSE(active(m(), "level_clear_dialogue"));
  EXPECT_TRUE(active(m(), "RestartGameButton_Lose"));

  // Restart, then pop every balloon as it comes into view: the computer finds none and stays idle.
  game(m()).min_time = 0.4f;
  // The restart keeps the scene and its fields, so the long wait set for the first match would
  // still apply if both ends were not put back.
  game(m()).max_time = 1.0f;
  ASSERT_TRUE(click(m(), "RestartGameButton_Lose"));
  EXPECT_FALSE(active(m(), "level_fail_dialogue"));
  EXPECT_EQ(text(m(), "time_txt"), "30");
  EXPECT_EQ(text(m(), "user_score_txt"), "0");
  EXPECT_EQ(game(m()).time, 30);
  EXPECT_TRUE(game(m()).is_game_playing);
  while (game(m()).is_game_playing) {
    // Pressing without stepping lets the loop run exactly one frame per turn, whether or not there
    // was a balloon to press. Popped balloons are skipped, so one is not pressed again during its
    // animation.
    if (Balloon* b = tappable(m())) press(m(), *b);
    h.step();
  }
  EXPECT_GT(game(m()).user_score, game(m()).opponent_score);
  EXPECT_TRUE(active(m(), "level_clear_dialogue"));
  EXPECT_TRUE(active(m(), "RestartGameButton_Win"));
  EXPECT_FALSE(active(m(), "level_fail_dialogue"));

  ASSERT_TRUE(click(m(), "level_clear_dialogueMenuButton"));
  h.step();
  EXPECT_TRUE(active(m(), "main_menu_screen")) << "the scene reloads to its menu";
  EXPECT_EQ(game(m()).user_score, 0);
}

TEST_F(BalloonPop, ARestartRightAfterTheResultsRunsOneGenerationOnly) {
  play_single(1.0f);  // one balloon a second
  run_out_the_clock(m());
  ASSERT_TRUE(click(m(), active(m(), "RestartGameButton_Win") ? "RestartGameButton_Win" : "RestartGameButton_Lose"));
  // The last match's generation was still waiting when the restart came; it must not run on.
  const int before = made;
  h.run_for(10.0);
  // One balloon a second for 10 seconds gives 10, with one either way for where the first and last
  // fall. A leftover generation running alongside would bring it to about 20.
  EXPECT_GE(made - before, 9);
  EXPECT_LE(made - before, 11);
}

// --- online ---------------------------------------------------------------------------------------

TEST_F(BalloonPop, OnlineStartShowsNamesCountsDownAndOnlyTheMasterMakesBalloons) {
  ASSERT_FALSE(testing::make_party(h).empty());
  // This test keeps the full 20-second party countdown instead of using online_match, because it
  // looks at the screen while the in-game countdown is still showing.
  ASSERT_TRUE(h.run_until([&] { return active(m(), "CountDownTimerObject"); }, 25.0));
  for (Device* d : {&m(), &f()}) {
    EXPECT_TRUE(game(*d).IsMP);
    EXPECT_TRUE(active(*d, "Game_play_screen"));
    EXPECT_FALSE(active(*d, "main_menu_screen"));
    EXPECT_EQ(text(*d, "Player_1NameLabel"), "Ann");
    EXPECT_EQ(text(*d, "Player_2NameLabel"), "Bob");
    EXPECT_EQ(text(*d, "CountDownText"), "4");
    EXPECT_FALSE(active(*d, "CountDownpanel")) << "the party countdown is over";
    EXPECT_FALSE(d->subsystem<platform::AdService>()->banner_requested());
  }
  h.run_for(5.0);
  EXPECT_FALSE(active(m(), "CountDownTimerObject"));
  // Online the first second comes off as the match starts: 5 seconds after the countdown appeared
  // the clock reads 29, where single player shows 30 for a full second.
  EXPECT_EQ(text(m(), "time_txt"), "29");
  EXPECT_EQ(text(f(), "time_txt"), "29");
  h.run_for(3.0);
  const auto on_master = balloons(m());
  ASSERT_GE(on_master.size(), 2u);
  EXPECT_EQ(balloons(f()).size(), on_master.size()) << "every balloon exists on both devices";
  for (Balloon* b : on_master) {
    Balloon* copy = copy_on(f(), *b);
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->transform().position().y, b->transform().position().y, 0.05f);
    EXPECT_EQ(copy->transform().parent(), &f().scene()->find("ballons_parent")->transform());
  }
  EXPECT_TRUE(game(f()).instantiated_balloons.empty()) << "the friend lists nothing";
  // The friend has no clock of its own running; its time text follows what the master sends.
  EXPECT_FALSE(game(f()).is_routine_running("GameTimerMP"));
}

TEST_F(BalloonPop, EachOnlinePopAddsExactlyOnePointOnBothDevices) {
  online_match();
  Balloon* first = wait_for_tappable(m());
  ASSERT_NE(first, nullptr);
  tap(m(), *first);
  // Half a second lets the pop animation finish and the point reach both devices; the score comes
  // after the animation, not with the tap.
  h.run_for(0.5);
  Balloon* second = wait_for_tappable(f());
  ASSERT_NE(second, nullptr);
  tap(f(), *second);
  h.run_for(0.5);
  for (Device* d : {&m(), &f()}) {
    EXPECT_EQ(game(*d).Player_1_Score, 1);
    EXPECT_EQ(game(*d).Player_2_Score, 1);
    EXPECT_EQ(text(*d, "user_score_txt"), "1");
    EXPECT_EQ(text(*d, "opponent_socre_txt"), "1");
  }
  // Both tap the same balloon in the same frame: one point, for whoever the master heard first.
  auto [shared, copy] = wait_for_shared();
  ASSERT_NE(shared, nullptr);
  // Both copies are destroyed by the pop, so the id is taken now and used for the lookup
  // afterwards in place of the pointers.
  const int id = view_id(*shared);
  press(m(), *shared);
  press(f(), *copy);
  h.run_for(0.6);
  for (Device* d : {&m(), &f()}) {
    // One point each from the first two pops and one for the shared balloon make 3; counting both
    // taps would make 4.
    EXPECT_EQ(game(*d).Player_1_Score + game(*d).Player_2_Score, 3);
    EXPECT_EQ(game(*d).Player_1_Score, game(m()).Player_1_Score) << "both devices agree";
    EXPECT_EQ(copy_on(*d, id), nullptr) << "gone on both devices";
  }
}

TEST_P(BalloonPopSlowNetwork, TwoPopsOfOneBalloonScoreOnceWhateverTheirTiming) {
  online_match();
  auto [shared, copy] = wait_for_shared();
  ASSERT_NE(shared, nullptr);
  press(m(), *shared);
  press(f(), *copy);
  // Long enough for the slowest case: 0.3 seconds each way is 0.6 for a round trip, plus the pop
  // animation.
  h.run_for(2.0);
  for (Device* d : {&m(), &f()}) {
    EXPECT_EQ(game(*d).Player_1_Score, 1) << "the master hears its own pop first";
    EXPECT_EQ(game(*d).Player_2_Score, 0);
  }
}

// Seconds each way through the relay. At 0.1 the friend's pop reaches the master during the master's
// pop animation; at 0.3 only after the master's copy is gone (the RPC is dropped).
INSTANTIATE_TEST_SUITE_P(Delays, BalloonPopSlowNetwork, ::testing::Values(0.0, 0.1, 0.3));

// A long party at a coarse frame rate, so that a hundred matches stay quick.
struct BalloonPopLongParty : BalloonPop {
  // At 8 frames a second a 30-second match takes 240 steps instead of 1800.
  BalloonPopLongParty() : BalloonPop(0.0, 1.0f / 8.0f) {}
};

TEST_F(BalloonPopLongParty, AHundredMatchesInOnePartyKeepTheRelaysObjectCountBounded) {
  online_match();
  // Read once, since replays keep the party in the same room for all hundred matches.
  const std::string room = m().subsystem<platform::NetworkService>()->room_name();
  std::size_t most = 0;
  int popped = 0;
  for (int match = 1; match <= 100; ++match) {
    // Both players pop what they can, each on its own copy; the rest leave at the top.
    int frame = 0;
    ASSERT_TRUE(h.run_until(
        [&] {
          // The frame count goes up before the test, so the master acts on odd frames and the
          // friend on even ones.
          Device& d = ++frame % 2 ? m() : f();
          if (Balloon* b = tappable(d)) {
            press(d, *b);
            ++popped;
          }
          most = std::max(most, h.relay().core().room_object_count(room));
          // Waits for both devices, because the friend learns of the end over the network and may
          // be later than the master.
          return !game(m()).is_game_playing && !game(f()).is_game_playing;
        },
        40.0))
        << "match " << match;
    // Covers the two seconds between the end of the clock and the result dialog, whose button is
    // clicked next.
    h.run_for(2.5);
    if (match == 100) break;
    // The friend asks for the replay from whichever dialog its own result opened; draw, win and
    // loss each have their own button.
    ASSERT_TRUE(click(f(), active(f(), "level_Draw_dialogue")   ? "DrawReplayButton"
                           : active(f(), "level_clear_dialogue") ? "RestartGameButton_Win"
                                                                  : "RestartGameButton_Lose"))
        << "match " << match;
    h.step(2);
    ASSERT_TRUE(click(m(), "AcceptButton")) << "match " << match;
    ASSERT_TRUE(h.run_until([&] { return game(m()).is_routine_running("GameTimerMP"); }, 10.0)) << "match " << match;
  }
  EXPECT_GT(made, 100 * 30) << "balloons were made all along";
  // Counts presses, not points: a balloon can be pressed on both devices before the first pop has
  // reached the other one.
  EXPECT_GT(popped, 100 * 10);
  // With a rise of at most 8 seconds and a wait of at least 0.4, about 20 balloons can be up at
  // once. Thousands are made over the party, so objects that stayed in the room would soon pass
  // this limit.
  EXPECT_LT(most, 60u) << "only the balloons on screen are kept";
  EXPECT_EQ(h.relay().core().stats().spawns_rejected, 0u);
}

TEST_F(BalloonPop, OnlineBalloonsAtTheTopGoOnBothDevicesAndEqualTotalsDraw) {
  online_match();
  // Waits on the friend, so the master has finished too and its banner can be checked right away.
  run_out_the_clock(f());
  EXPECT_EQ(text(f(), "time_txt"), "0");
  EXPECT_FALSE(active(m(), "level_Draw_dialogue")) << "the result waits two seconds";
  EXPECT_TRUE(m().subsystem<platform::AdService>()->banner_requested());
  h.run_for(2.1);
  for (Device* d : {&m(), &f()}) {
    // Nobody popped a balloon, so it is 0 to 0: a draw online, where single player counts the same
    // tie as a loss.
    EXPECT_TRUE(active(*d, "level_Draw_dialogue"));
    EXPECT_FALSE(active(*d, "level_clear_dialogue"));
    EXPECT_FALSE(active(*d, "level_fail_dialogue"));
  }
  // The last balloon may start up to 1 second after the clock and rise for 8, so it can last 9
  // seconds; 2.1 and 8.0 make 10.1.
  h.run_for(8.0);
  EXPECT_TRUE(balloons(m()).empty());
  EXPECT_TRUE(balloons(f()).empty());
  EXPECT_EQ(game(m()).Player_1_Score + game(m()).Player_2_Score, 0);
  EXPECT_GE(game(m()).instantiated_balloons.size(), 20u) << "removed at the top, still listed";
}

TEST_F(BalloonPop, APopAfterTheClockStillCountsAndTheDialogFollowsTheTotalsTwoSecondsLater) {
  online_match();
  run_out_the_clock(m());
  // No waiting here: the balloons already up go on rising after the clock stops and can still be
  // tapped.
  Balloon* late = tappable(f());
  ASSERT_NE(late, nullptr);
  tap(f(), *late);
  h.run_for(2.1);
  EXPECT_EQ(game(m()).Player_2_Score, 1);
  // The totals were level when the clock ran out. The friend is player 2, so its late point makes
  // it 0 to 1, and the dialogs show that the winner is decided after the two-second wait.
  EXPECT_TRUE(active(f(), "level_clear_dialogue"));
  EXPECT_TRUE(active(m(), "level_fail_dialogue"));
}

TEST_F(BalloonPop, AfterAReplayTheScoreTextsReadZeroAndTheMatchRunsAgain) {
  online_match();
  Balloon* b = wait_for_tappable(m());
  ASSERT_NE(b, nullptr);
  // One point for player 1 settles the result, so the master gets the win dialog and the friend
  // the loss dialog it asks for the replay from.
  tap(m(), *b);
  run_out_the_clock(m());
  h.run_for(2.1);
  ASSERT_TRUE(active(m(), "level_clear_dialogue"));
  ASSERT_TRUE(click(f(), "RestartGameButton_Lose"));
  EXPECT_TRUE(active(f(), "WaotingForReplayResponse"));
  EXPECT_FALSE(active(f(), "Game_play_screen"));
  h.step(2);
  EXPECT_TRUE(active(m(), "ReplayRequestRecieved"));
  EXPECT_FALSE(active(m(), "Game_play_screen"));
  ASSERT_TRUE(click(m(), "AcceptButton"));
  h.step(2);
  for (Device* d : {&m(), &f()}) {
    EXPECT_EQ(text(*d, "user_score_txt"), "0");
    EXPECT_EQ(text(*d, "opponent_socre_txt"), "0");
    EXPECT_EQ(game(*d).Player_1_Score, 0);
    EXPECT_TRUE(active(*d, "Game_play_screen"));
    EXPECT_FALSE(active(*d, "level_clear_dialogue"));
    EXPECT_FALSE(active(*d, "level_fail_dialogue"));
    EXPECT_FALSE(active(*d, "WaotingForReplayResponse"));
    EXPECT_TRUE(game(*d).is_routine_running("CountDown"));
  }
  ASSERT_TRUE(h.run_until([&] { return game(m()).is_routine_running("GameTimerMP"); }, 6.0));
  h.run_for(1.0);
  // The clock reads 29 as the match starts and 28 one second later, which shows that the replay
  // began again from 30.
  EXPECT_EQ(text(f(), "time_txt"), "28");
}

TEST_F(BalloonPop, ARejectedReplaySendsTheRejecterBackToTheMenuAtOnce) {
  // Without balloons both totals stay 0, so the draw dialog and its replay button are certain to
  // appear.
  online_match(kNoBalloons);
  run_out_the_clock(m());
  h.run_for(2.1);
  ASSERT_TRUE(click(m(), "DrawReplayButton"));
  h.step(2);
  ASSERT_TRUE(click(f(), "RejectButton"));
  h.step(2);
  EXPECT_TRUE(active(f(), "main_menu_screen")) << "the scene reloaded";
  EXPECT_FALSE(f().subsystem<platform::NetworkService>()->in_room());
  // The device that asked is not sent back by itself: it stays on the rejection panel until its
  // player leaves.
  EXPECT_TRUE(active(m(), "ReplayRequestRejected"));
  EXPECT_FALSE(active(m(), "WaotingForReplayResponse"));
  EXPECT_FALSE(active(m(), "Game_play_screen"));
  ASSERT_TRUE(click(m(), "LeaveRejectedButton"));
  h.step(2);
  EXPECT_TRUE(active(m(), "main_menu_screen"));
  EXPECT_FALSE(m().subsystem<platform::NetworkService>()->in_room());
}

TEST_F(BalloonPop, BadNetworkInputIsRefusedWithoutCrashOrPoints) {
  online_match();
  Balloon* b = wait_for_tappable(m());
  ASSERT_NE(b, nullptr);
  auto* view = b->game_object().get_component<platform::NetworkView>();
  const float y = b->transform().position().y;
  // A score for a player who does not exist, a pop by one, and a colour outside the four.
  m().scene()->find("GameManager")->get_component<platform::NetworkView>()->rpc(
      "AddUpdatedScore", platform::RpcTarget::All, 3);
  view->rpc("Pinth_Balloon_MP", platform::RpcTarget::All, 0);
  // Colour indices run from 0 to 3. The height checked below would not have kept growing if this
  // call had restarted or stopped the rise.
  view->rpc("initMPbaloon", platform::RpcTarget::All, 7, 5.0f);
  h.step(3);
  EXPECT_FALSE(b->popped());
  EXPECT_GT(b->transform().position().y, y) << "it keeps its rise";
  for (Device* d : {&m(), &f()}) {
    EXPECT_EQ(game(*d).Player_1_Score + game(*d).Player_2_Score, 0);
    // Two refusals per device, for the pop and the colour, since a call to All also runs on the
    // sender. The score for player 3 is logged separately.
    EXPECT_GE(d->log().count("refused"), 2u);
    EXPECT_GE(d->log().count("player number 3 ignored"), 1u);
  }
}

// --- menu and party manager ------------------------------------------------------------------------

TEST_F(BalloonPop, TheMenuHasNoMainMenuStateAndItsReplayLeavesTheParty) {
  auto* menu = m().instances().get<MainMenuScript>();
  ASSERT_NE(menu, nullptr);
  // Brings up the game screen first, so that finding it off afterwards shows that the second call
  // hid it.
  menu->UiUpdateCall("Gameplay");
  menu->UiUpdateCall("MainMenu");
  EXPECT_FALSE(active(m(), "main_menu_screen")) << "\"MainMenu\" only hides";
  EXPECT_FALSE(active(m(), "Game_play_screen"));

  h.load_scene(kBuildIndex);
  h.step();
  ASSERT_FALSE(testing::make_party(h).empty());
  ASSERT_TRUE(click(f(), "LeavePartyButton"));
  h.step(3);
  EXPECT_FALSE(f().subsystem<platform::NetworkService>()->in_room());
  // The friend has already left, so this shows the menu's Replay taking the master out of the room
  // and back to the menu on its own.
  m().instances().get<MainMenuScript>()->Replay();
  h.step(2);
  EXPECT_FALSE(m().subsystem<platform::NetworkService>()->in_room());
  EXPECT_TRUE(active(m(), "main_menu_screen"));
}

TEST_F(BalloonPop, ALostConnectionLeavesThePanelsAsTheyAre) {
  ASSERT_FALSE(testing::make_party(h).empty());
  h.kill_connection(1);
  h.run_for(15.0);
  EXPECT_TRUE(active(f(), "GenerateCodePanel")) << "no reload on the friend";
  // The panel has to stay usable: its leave button still takes a click after the connection is
  // gone.
  ASSERT_TRUE(click(f(), "LeavePartyButton"));
}

TEST_F(BalloonPop, ARelayLostMidMatchShowsAPanelWithAWayBack) {
  online_match();
  h.run_for(3.0);
  h.relay().stop(true);
  ASSERT_TRUE(h.run_until([&] { return active(f(), "ReplayRequestRejected"); }, 15.0));
  EXPECT_NE(text(f(), "RejectedText").find("connection"), std::string::npos);
  // The match was about 3 seconds in when the relay stopped, far from its end, so a clock that
  // still ran would change this text within the next 2 seconds.
  const std::string clock = text(f(), "time_txt");
  h.run_for(2.0);
  EXPECT_EQ(text(f(), "time_txt"), clock) << "the match has stopped";
  ASSERT_TRUE(click(f(), "LeaveRejectedButton"));
  h.step(2);
  EXPECT_TRUE(active(f(), "main_menu_screen"));
}

}  // namespace
}  // namespace qb::games::balloon_pop
