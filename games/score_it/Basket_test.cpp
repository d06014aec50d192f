// The basket movers on a bare device: the destination cycle and the waypoint mover.
#include "games/score_it/Basket.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "games/score_it/NormalBasket.h"
#include "games/score_it/ScoreitGameManager.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"

namespace qb::games::score_it {
namespace {

using platform::GameObject;
using platform::Vec3;

constexpr float kFrame = 1.0f / 60.0f;

struct Movers : ::testing::Test {
  platform::Device device;

  // Replaces scene 1 and loads it, so one test can load several times; look objects up again after
  // each load.
  void load(std::function<void(platform::Scene&)> build) {
    device.scenes().replace(1, "movers", [build = std::move(build)](platform::Scene& s) {
      GameObject& gm = s.create_object("GameManager");
      gm.add_component<platform::NetworkView>().view_id = 1;
      gm.add_component<ScoreitGameManager>();
      build(s);
    });
    ASSERT_TRUE(device.load_scene_now(1));
  }
  void run(float seconds) {
    // Rounds to the nearest whole frame: 0.55 s is 33 frames, which truncation could turn into 32.
    for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5f); i < n; ++i) device.run_frame(kFrame);
  }
  GameObject& object(const char* name) const { return *device.scene()->find(name); }
};

// Destinations on a line 2 units apart, so every leg takes the same time.
void basket_scene(platform::Scene& s, int destinations) {
  GameObject& b = s.create_object("Basket");
  b.transform().set_position({1.0f, 0.0f, 0.0f});
  auto& basket = b.add_component<Basket>();
  // At 60 frames a second this covers 1/15 unit a frame, so a 2-unit leg takes about 30 frames.
  basket.speed = 4.0f;
  GameObject& centre = s.create_object("centre");
  // The centre is where the basket starts, so the first frame, spent heading there, leaves it in
  // place.
  centre.transform().set_position({1.0f, 0.0f, 0.0f});
  basket.centerDes = centre.ref();
  for (int i = 0; i < destinations; ++i) {
    GameObject& d = s.create_object("Destination" + std::to_string(i));
    d.transform().set_position({2.0f * static_cast<float>(i), 0.0f, 0.0f});
    basket.Destination.push_back(d.ref());
  }
}

TEST_F(Movers, BasketCyclesThroughTheFirstThreeDestinationsAtMost) {
  const struct {
    int destinations;
    std::vector<int> cycle;  // the targets it heads for, in order, from its first arrival on
  } cases[] = {{2, {1, 0, 1, 0, 1}}, {5, {1, 2, 0, 1, 2, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destinations);
    load([&](platform::Scene& s) { basket_scene(s, c.destinations); });
    auto& basket = *object("Basket").get_component<Basket>();
    std::vector<int> targets;
    float max_x = 0.0f;
    // The cap of 720 frames ends the loop if the basket stops advancing; the shorter list then
    // fails the comparison.
    for (int frame = 0; frame < 60 * 12 && targets.size() < c.cycle.size(); ++frame) {
      const int before = basket.currentDestination;
      device.run_frame(kFrame);
      max_x = std::max(max_x, object("Basket").transform().position().x);
      if (basket.currentDestination != before) targets.push_back(basket.currentDestination);
    }
    EXPECT_EQ(targets, c.cycle);
    EXPECT_TRUE(basket.allowMoving);
    EXPECT_EQ(basket.limitDes, 3);
    EXPECT_LE(max_x, 2.0f * static_cast<float>(std::min(c.destinations, 3) - 1) + 1e-4f)
        << "it never heads past the third destination";
  }
}

TEST_F(Movers, BasketResetHeadsForTheCentreForOneFrameThenTravelsFromTheFirstDestination) {
  load([](platform::Scene& s) { basket_scene(s, 3); });
  auto& basket = *object("Basket").get_component<Basket>();
  // One frame at the centre and about 15 to reach x = 0, so by frame 30 it is on its way to
  // destination 1.
  run(0.5f);
  ASSERT_EQ(basket.currentDestination, 1);
  // Halfway between destination 0 at x = 0 and the centre at x = 1, the direction of a single step
  // shows which one it heads for.
  object("Basket").transform().set_position({0.5f, 0.0f, 0.0f});
  basket.Reset();
  EXPECT_EQ(basket.currentDestination, 0);
  EXPECT_FALSE(basket.allowMoving);
  device.run_frame(kFrame);
  EXPECT_NEAR(object("Basket").transform().position().x, 0.5f + 4.0f * kFrame, 1e-4f) << "towards the centre at x = 1";
  EXPECT_TRUE(basket.allowMoving);
  object("Basket").transform().set_position({0.5f, 0.0f, 0.0f});
  device.run_frame(kFrame);
  EXPECT_NEAR(object("Basket").transform().position().x, 0.5f - 4.0f * kFrame, 1e-4f) << "then towards destination 0";
  EXPECT_EQ(basket.target, (platform::Vec2{0.0f, 0.0f}));
}

TEST_F(Movers, WaypointMoverStaysStillBelowItsLevelAndPingPongsWithPausesFromIt) {
  load([](platform::Scene& s) {
    GameObject& o = s.create_object("Mover");
    o.transform().set_position({1.0f, 1.0f, 0.0f});
    auto& m = o.add_component<NormalBasket>();
    // Offsets from the object's start at x = 1: the world stops are 1, 3 and 5.
    m.localWaypoints = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}};
    // A 2-unit leg takes 1 s and is followed by a 0.5 s pause, which sets the run times below.
    m.speed = 2.0f;
    m.waitTime = 0.5f;
    m.easeAmount = 1.0f;
  });
  auto& game = *object("GameManager").get_component<ScoreitGameManager>();
  auto x = [&] { return object("Mover").transform().position().x; };
  run(2.0f);
  EXPECT_EQ(x(), 1.0f) << "the level counter stays 0";

  game.Point = 10;
  run(0.5f);
  EXPECT_NEAR(x(), 2.0f, 0.05f) << "eased: half way after half the leg's time";
  run(0.55f);
  EXPECT_NEAR(x(), 3.0f, 1e-4f);
  // Ends 1.45 s after the mover sets off, just short of the pause's end at 1.5 s.
  run(0.4f);
  EXPECT_NEAR(x(), 3.0f, 1e-4f) << "pausing at the waypoint";
  // The second leg lasts from 1.5 s to 2.5 s, so at 2.65 s the mover rests at the far end.
  run(1.2f);
  EXPECT_NEAR(x(), 5.0f, 1e-4f);
  // Ends at 4.35 s: the way back starts at 3 s, reaches x = 3 at 4 s and pauses there until 4.5 s.
  run(1.7f);
  EXPECT_NEAR(x(), 3.0f, 1e-4f) << "not cyclic: back the way it came";
  // The list itself was reversed at the far end, so its front is now the stop at x = 5.
  EXPECT_EQ(object("Mover").get_component<NormalBasket>()->globalWaypoints.front(), (Vec3{5.0f, 1.0f, 0.0f}));
}

TEST(NormalBasketEase, EasesInAndOutSymmetrically) {
  NormalBasket m;
  m.easeAmount = 0.0f;
  EXPECT_FLOAT_EQ(m.Ease(0.25f), 0.25f);
  m.easeAmount = 2.0f;
  EXPECT_FLOAT_EQ(m.Ease(0.5f), 0.5f);
  EXPECT_LT(m.Ease(0.25f), 0.25f);
  // Mirrored about the middle: what the curve lags at 0.25 it leads at 0.75.
  EXPECT_NEAR(m.Ease(0.25f) + m.Ease(0.75f), 1.0f, 1e-6f);
  EXPECT_EQ(m.Ease(0.0f), 0.0f);
  EXPECT_EQ(m.Ease(1.0f), 1.0f);
}

}  // namespace
}  // namespace qb::games::score_it
