#pragma once
// Test rig for a physics world of either dimension: the world, a ground body the fixture builds,
// stepping for a time with every event collected, and counting events by kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace qb::platform::physics_testing {

inline constexpr float kStep = 0.02f;

template <class World>
class PhysicsWorldTest : public ::testing::Test {
 protected:
  using Event = std::remove_const_t<
      typename std::remove_cvref_t<decltype(std::declval<World&>().step(kStep))>::element_type>;
  using Kind = decltype(Event::kind);
  using BodyHandle = decltype(Event::a.body);
  using ColliderHandle = decltype(Event::a.collider);

  // Gives the collider its key and adds it to the body; it becomes last_collider.
  template <class ColliderDef>
  BodyHandle with_collider(BodyHandle body, ColliderDef def, std::uint64_t key) {
    def.key = key;
    last_collider = world.add_collider(body, def);
    return body;
  }

  // Steps for `seconds` and returns every event of those steps.
  std::vector<Event> run(float seconds) {
    std::vector<Event> all;
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) {
      const auto events = world.step(kStep);
      all.insert(all.end(), events.begin(), events.end());
    }
    return all;
  }

  static int count(const std::vector<Event>& events, Kind kind) {
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.kind == kind; }));
  }

  struct Keys {
    std::uint64_t body = 0;
    std::uint64_t collider = 0;
  };
  // Both sides of the event carry these body and collider keys, side a first.
  static void expect_keys(const Event& e, Keys a, Keys b) {
    EXPECT_EQ(e.a.body_key, a.body);
    EXPECT_EQ(e.a.collider_key, a.collider);
    EXPECT_EQ(e.b.body_key, b.body);
    EXPECT_EQ(e.b.collider_key, b.collider);
  }

  // Removing and destroying through a stale body and collider, or a null body, does nothing, and
  // the handles stay invalid.
  void expect_stale(BodyHandle body, ColliderHandle collider) {
    world.remove_collider(collider);
    world.destroy_body(body);
    world.destroy_body(BodyHandle{});
    EXPECT_FALSE(world.is_valid(body));
    EXPECT_FALSE(world.is_valid(collider));
  }

  World world;
  BodyHandle ground;
  ColliderHandle ground_collider;
  ColliderHandle last_collider;
};

}  // namespace qb::platform::physics_testing
