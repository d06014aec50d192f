/*
 * Checks the easing curves alone, then tweens on a Device stepped in frames of 1/60 s. The fixture
 * is built anew for each test and loads a scene with the objects `a` and `b`. Frame counts stand
 * for time: a tween takes its first step in the frame after the call that made it, so 30 frames
 * bring a one-second tween to its middle.
 */
#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace qb::platform {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(Ease, CurvesStartAtZeroLandOnOneAndPassTheirMidpoints) {
  struct Case {
    Ease curve;
    float mid;  // value at t = 0.5
  };
  // The overshooting curves pass 1 here: BackOut gives 1 - 2.70158 / 8 + 1.70158 / 4 = 1.0876975,
  // and ElasticOut 1 + 2^-5 * sin(510 degrees) = 1.015625.
  const Case cases[] = {
      {Ease::Linear, 0.5f},      {Ease::QuadIn, 0.25f},      {Ease::QuadOut, 0.75f},
      {Ease::QuadInOut, 0.5f},   {Ease::CubicIn, 0.125f},    {Ease::CubicOut, 0.875f},
      {Ease::CubicInOut, 0.5f},  {Ease::QuartIn, 0.0625f},   {Ease::QuartOut, 0.9375f},
      {Ease::QuartInOut, 0.5f},  {Ease::SineInOut, 0.5f},    {Ease::BackOut, 1.0876975f},
      {Ease::ElasticOut, 1.015625f}, {Ease::BounceOut, 0.765625f},
  };
  for (const Case& c : cases) {
    const int i = static_cast<int>(c.curve);
    EXPECT_EQ(ease(c.curve, 0.0f), 0.0f) << i;
    EXPECT_EQ(ease(c.curve, 1.0f), 1.0f) << i;
    EXPECT_NEAR(ease(c.curve, 0.5f), c.mid, 1e-4f) << i;
    // At t = 1 `ease` returns before reading the table, so only a point just short of the end
    // shows whether the formula itself arrives there.
    EXPECT_NEAR(ease(c.curve, 0.999f), 1.0f, 0.02f) << i << " is continuous at the end";
  }
}

struct TweenTest : ::testing::Test {
  Device d;
  // Must stay below `d`: members are initialised in the order they are declared, and this one
  // calls into the device.
  Tweens& tw = d.add_subsystem<Tweens>();
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  void SetUp() override {
    d.scenes().add(0, "s", [](Scene& s) {
      s.create_object("a");
      s.create_object("b");
    });
    d.load_scene_now(0);
    a = d.scene()->find("a");
    b = d.scene()->find("b");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) d.run_frame(kFrame);
  }
};

TEST_F(TweenTest, ValueAtHalfTimeFollowsTheCurveAndTheLastFrameLandsExactly) {
  tw.move(*a, {100, 0, 0}, 1.0f);
  tw.move(*b, {100, 0, 0}, 1.0f, Ease::QuartOut);
  frames(30);
  EXPECT_NEAR(a->transform().position().x, 50.0f, 1e-3f);
  // QuartOut at half time is 1 - 0.5^4 = 0.9375 of the way.
  EXPECT_NEAR(b->transform().position().x, 93.75f, 1e-3f);

  // Neither the target nor the time is a round number: 0.37 s is 22.2 frames, so the last step
  // overshoots the duration and must still land on the target.
  const Vec3 odd{0.1f, 0.7f, -3.3f};
  int done = 0;
  // Ends the first move of `a`, which would otherwise write the same position as the new one.
  tw.cancel_all(*a);
  tw.move(*a, odd, 0.37f, Ease::ElasticOut).on_complete([&] {
    ++done;
    EXPECT_EQ(a->transform().position(), odd) << "the value is set before the callback";
  });
  frames(40);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(a->transform().position(), odd);
  EXPECT_FALSE(tw.is_tweening(*a));
}

TEST_F(TweenTest, CallbacksFireInCompletionOrderThenStartOrderWithinAFrame) {
  std::vector<std::string> order;
  tw.scale(*a, Vec3{2.0f}, 0.5f).on_complete([&] { order.push_back("a-long"); });
  tw.scale(*b, Vec3{2.0f}, 0.3f).on_complete([&] { order.push_back("b-short"); });
  // Ends in the same frame as "a-long", the 30th, but was started later, so it must come last;
  // "b-short" ends around frame 18.
  tw.move_y(*a, 5.0f, 0.5f).on_complete([&] { order.push_back("a-same-frame"); });
  frames(40);
  EXPECT_EQ(order, (std::vector<std::string>{"b-short", "a-long", "a-same-frame"}));
}

TEST_F(TweenTest, ChainsStartFromWhereTheLastEndedAndDelaysReadStartValuesLate) {
  std::vector<std::string> order;
  TweenHandle first = tw.move(*a, {10, 0, 0}, 0.5f);
  TweenHandle last = tw.sequence({first, tw.interval(*a, 0.25f), tw.move(*a, {10, 20, 0}, 0.5f)});
  last.on_complete([&] { order.push_back("sequence"); });
  // Set after the chain is built: a record keeps its callback and its follower apart, so neither
  // replaces the other.
  first.on_complete([&] { order.push_back("first"); });
  // The move takes 30 frames; the 31st is the first step of the pause.
  frames(31);
  EXPECT_EQ(order, std::vector<std::string>{"first"});
  EXPECT_EQ(a->transform().position(), Vec3(10, 0, 0)) << "the pause holds the follower";
  EXPECT_TRUE(last.is_alive());
  EXPECT_TRUE(tw.is_tweening(*a));
  // 15 frames of pause, 30 of the second move and 2 to spare.
  frames(15 + 30 + 2);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "sequence"}));
  EXPECT_EQ(a->transform().position(), Vec3(10, 20, 0));

  tw.move_local(*b, {0, 100, 0}, 1.0f).delay(0.5f);
  frames(15);
  b->transform().set_local_position({50, 0, 0});  // moved during the delay
  // The first 15 frames use up the delay and the next 30 play half the tween: x goes from 50
  // towards 0 and stands at 25, y from 0 towards 100 at 50.
  frames(15 + 30);
  EXPECT_NEAR(b->transform().local_position().x, 25.0f, 1e-3f) << "started from where it was";
  EXPECT_NEAR(b->transform().local_position().y, 50.0f, 0.5f);
}

TEST_F(TweenTest, DestroyedObjectsEndTheirTweensAndChainsSilently) {
  int calls = 0;
  TweenHandle h = tw.move(*a, {1, 1, 1}, 1.0f).on_complete([&] { ++calls; });
  // The follower targets `b`, which stays in the scene, so it can end only through the chain
  // behind `a`.
  TweenHandle after = h.then(tw.move(*b, {1, 1, 1}, 1.0f));
  frames(10);
  a->destroy();
  frames(2);
  EXPECT_FALSE(h.is_alive());
  EXPECT_FALSE(after.is_alive()) << "the rest of the chain goes too";
  frames(120);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(tw.any_running());
}

TEST_F(TweenTest, CallbacksMayDestroyObjectsAndStartNewTweens) {
  int b_done = 0;
  int back_done = 0;
  // Both end in the same frame; a's callback destroys b before b's tween takes its last step.
  tw.move(*a, {1, 0, 0}, 0.2f).on_complete([&] {
    d.destroy_immediate(*b);
    tw.move(*a, {0, 0, 0}, 0.2f).on_complete([&] { ++back_done; });
    EXPECT_EQ(a->transform().position(), Vec3(1, 0, 0)) << "the new tween waits for the next frame";
  });
  tw.move(*b, {1, 0, 0}, 0.2f).on_complete([&] { ++b_done; });
  // The moves need 12 frames; the 13th gives the tween made in the callback its first step.
  frames(13);
  EXPECT_EQ(b_done, 0);
  EXPECT_TRUE(tw.is_tweening(*a));
  frames(13);
  EXPECT_EQ(back_done, 1);
  EXPECT_EQ(a->transform().position(), Vec3(0, 0, 0));
}

TEST_F(TweenTest, CancelStopsWithoutCallingBack) {
  int calls = 0;
  TweenHandle h = tw.rotate_z(*a, 90.0f, 1.0f).on_complete([&] { ++calls; });
  tw.scale(*a, Vec3{3.0f}, 1.0f).on_complete([&] { ++calls; });
  TweenHandle other = tw.move(*b, {0, 5, 0}, 1.0f).on_complete([&] { ++calls; });
  frames(30);
  // Half of the turn from 0 to 90 after half a second.
  EXPECT_NEAR(a->transform().local_euler_angles().z, 45.0f, 0.01f);
  h.cancel();
  EXPECT_FALSE(h.is_alive());
  EXPECT_TRUE(tw.is_tweening(*a)) << "the scale still runs";
  tw.cancel_all(*a);
  EXPECT_FALSE(tw.is_tweening(*a));
  EXPECT_TRUE(tw.any_running());
  other.cancel();
  EXPECT_FALSE(tw.any_running());
  frames(60);
  EXPECT_EQ(calls, 0);
  EXPECT_NEAR(a->transform().local_euler_angles().z, 45.0f, 0.01f) << "left where it was";
  h.cancel();  // a dead handle is harmless
  // The new tween is live when made; `then` finds `h` cancelled and cancels it at once rather than
  // holding it.
  h.then(tw.move(*b, {}, 0.1f));
  EXPECT_FALSE(tw.any_running()) << "following a cancelled tween cancels";
}

TEST_F(TweenTest, ScaledTimeStopsWithTheGameUnscaledTweensKeepGoing) {
  tw.move_x(*a, 10.0f, 1.0f);
  tw.move_x(*b, 10.0f, 1.0f).unscaled();
  d.set_time_scale(0.0f);
  frames(30);
  // With a time scale of 0 the tween has started but gains no time, so it keeps writing its start
  // value.
  EXPECT_EQ(a->transform().position().x, 0.0f);
  EXPECT_NEAR(b->transform().position().x, 5.0f, 1e-3f);
  d.set_time_scale(2.0f);
  // 15 frames at double speed are worth 0.5 s, half of the move.
  frames(15);
  EXPECT_NEAR(a->transform().position().x, 5.0f, 1e-3f);
}

TEST_F(TweenTest, YoyoLoopsComeBackAndEndlessLoopsNeverComplete) {
  int done = 0;
  tw.scale(*a, Vec3{2.0f}, 0.5f).loops(2, true).on_complete([&] { ++done; });
  // 45 frames are 0.75 s, or 1.5 plays: the second play runs backwards and is at its middle,
  // between 2 and 1.
  frames(45);
  EXPECT_NEAR(a->transform().local_scale().x, 1.5f, 1e-3f) << "half way back";
  frames(20);
  EXPECT_EQ(done, 1);
  // Exact equality holds because the last step passes a fraction of 0, which gives back the start
  // value.
  EXPECT_EQ(a->transform().local_scale(), Vec3(1.0f)) << "an even yoyo ends where it began";

  TweenHandle pulse = tw.scale(*b, Vec3{1.2f}, 0.25f).loops(-1, true);
  // Ten seconds, or 40 plays of 0.25 s.
  frames(600);
  EXPECT_TRUE(pulse.is_alive());
}

TEST_F(TweenTest, SceneLoadDropsEveryTween) {
  int calls = 0;
  tw.move(*a, {1, 1, 1}, 1.0f).on_complete([&] { ++calls; });
  // Loading the same scene again counts as a change of scene, and the dropped tweens end without
  // their callbacks.
  d.load_scene_now(0);
  EXPECT_FALSE(tw.any_running());
  frames(120);
  EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, ClosingAScopeCancelsItsTweensWhereTheyAreAndSparesTheRest) {
  GameObject* hud = d.scene()->create_object("hud").ref().get();
  // Must come before the tween is made, because that is when its scope is read.
  hud->set_outlives_scopes(true);
  tw.move(*b, {10, 0, 0}, 1.0f);  // made before the scope
  const ScopeId match = d.open_scope();
  int completed = 0;
  // Both the move and its waiting follower are made while `match` is open.
  tw.move(*a, {100, 0, 0}, 1.0f).on_complete([&] { ++completed; }).then(tw.scale(*a, {2, 2, 2}, 1.0f));
  tw.scale(*hud, {2, 2, 2}, 1.0f);  // a score pop on the HUD
  frames(30);
  const float x = a->transform().position().x;
  d.close_scope(match);
  // With the 30 frames before the close this makes two seconds, enough for the one-second tweens
  // of `b` and `hud` to finish and for any leftover of `a` to show.
  frames(90);
  EXPECT_FLOAT_EQ(a->transform().position().x, x) << "stopped where it was";
  EXPECT_EQ(a->transform().local_scale().x, 1.0f) << "the rest of its chain never starts";
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(b->transform().position().x, 10.0f);
  EXPECT_EQ(hud->transform().local_scale().x, 2.0f);
}

}  // namespace
}  // namespace qb::platform
