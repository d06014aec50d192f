#include <gtest/gtest.h>

#include <set>

#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/fx/Flash.h"
#include "platform/fx/ShrinkAway.h"
#include "platform/fx/SpriteBurst.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/SpriteRenderer.h"

namespace qb::platform {
namespace {

struct EffectsTest : ::testing::Test {
  Device d;
  EffectsTest() {
    d.scenes().add(0, "s", [](Scene&) {});
    d.load_scene_now(0);
  }
  void frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) d.run_frame(dt);
  }
};

// Dodge's broken ball: a root with a piece that carries a smaller piece.
TEST_F(EffectsTest, ShrinkAwayWaitsThenShrinksEveryPieceTheRootIncludedAndRemovesItself) {
  GameObject& root = d.scene()->create_object("BrokenBall");
  GameObject& piece = d.scene()->create_object("piece", &root);
  GameObject& chip = d.scene()->create_object("chip", &piece);
  piece.transform().set_local_scale(Vec3{0.5f});
  auto& fx = root.add_component<ShrinkAway>();
  fx.start_scale = 0.6973167f;
  const Ref<GameObject> gone = root.ref();

  frames(99);  // 1.98 s
  EXPECT_FALSE(fx.shrinking());
  EXPECT_EQ(fx.pieces().size(), 3u);
  EXPECT_EQ(piece.transform().local_scale(), Vec3{0.5f});
  int waited = 0;  // the wait ends in the first frame at least 2 s after the start
  while (!fx.shrinking() && waited < 5) {
    frames(1);
    ++waited;
  }
  ASSERT_TRUE(fx.shrinking());
  EXPECT_LE(waited, 3);
  const float s = 0.6973167f - 0.02f;
  EXPECT_FLOAT_EQ(fx.scale(), s);
  EXPECT_EQ(root.transform().local_scale(), Vec3{s});
  EXPECT_EQ(piece.transform().local_scale(), Vec3{s}) << "every piece gets the same local scale";
  EXPECT_NEAR(chip.transform().lossy_scale().x, s * s * s, 1e-6f) << "each level shrinks again";

  frames(34);  // the 35th step passes 0: shown as 0, not mirrored
  ASSERT_TRUE(gone);
  EXPECT_LT(fx.scale(), 0.0f);
  EXPECT_EQ(chip.transform().local_scale(), Vec3{0.0f});
  frames(1);  // the frame that finds it at 0 or below destroys it
  EXPECT_FALSE(gone);
  EXPECT_EQ(d.scene()->object_count(), 0u);
}

// Match-3's sparkles where a gem is cleared.
TEST_F(EffectsTest, SpriteBurstFliesOutEvenlyFadesAndEndsWithNothingLeft) {
  GameObject& o = d.scene()->create_object("Burst");
  o.transform().set_position({3, 4, -2});
  auto& burst = o.add_component<SpriteBurst>();
  burst.count = 6;
  burst.speed_min = burst.speed_max = 2.0f;
  burst.lifetime = 1.0f;
  burst.end_size = 0.5f;
  const Ref<GameObject> gone = o.ref();
  frames(1);  // starts and ages 0.02 s
  frames(24);
  ASSERT_EQ(burst.particles().size(), 6u);
  std::set<int> directions;
  for (const Ref<GameObject>& p : burst.particles()) {
    const Vec3 at = p->transform().local_position();
    EXPECT_NEAR(glm::length(at), 1.0f, 1e-4f) << "2 units/s for half a second";
    directions.insert(static_cast<int>(std::lround(std::atan2(at.y, at.x) * 100.0)));
    const auto* r = p->get_component<SpriteRenderer>();
    EXPECT_NEAR(r->color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(r->size.x, 0.25f * 0.75f, 1e-5f);
  }
  EXPECT_EQ(directions.size(), 6u);
  frames(26);  // past the lifetime, whatever the rounding of 50 x 0.02
  EXPECT_FALSE(gone);
  EXPECT_EQ(d.scene()->object_count(), 0u);
}

TEST_F(EffectsTest, LoopingBurstStartsAgainWithTheSameSprites) {
  GameObject& o = d.scene()->create_object("Sparkle");
  auto& burst = o.add_component<SpriteBurst>();
  burst.count = 4;
  burst.lifetime = 0.3f;
  burst.loop = true;
  frames(100);
  EXPECT_TRUE(o.active_self());
  EXPECT_EQ(d.scene()->object_count(), 5u);
  EXPECT_LT(burst.age(), 0.3f);
  d.destroy(o);
  frames(1);
  EXPECT_EQ(d.scene()->object_count(), 0u) << "its sprites end with it";
}

// Stack builder's halo: alpha 0.5, one unit of alpha per second, gone under 0.1.
TEST_F(EffectsTest, FlashFadesAndGrowsUntilItsAlphaIsLowThenGoesAndFreezesWhileDisabled) {
  GameObject& o = d.scene()->create_object("PerfectHalo");
  o.add_component<MeshRenderer>().color = Color{1, 1, 1, 0.5f};
  auto& flash = o.add_component<Flash>();
  flash.grow_per_second = 1.0f;
  const Ref<GameObject> gone = o.ref();
  frames(13, 0.03f);  // 0.39 s: alpha 0.11
  ASSERT_TRUE(gone);
  EXPECT_NEAR(o.get_component<MeshRenderer>()->color.a, 0.11f, 1e-5f);
  EXPECT_NEAR(o.transform().local_scale().x, 1.39f, 1e-5f);

  flash.set_enabled(false);
  frames(10, 0.03f);
  EXPECT_NEAR(flash.alpha(), 0.11f, 1e-5f);
  flash.set_enabled(true);
  frames(1, 0.03f);
  EXPECT_FALSE(gone);
}

}  // namespace
}  // namespace qb::platform
