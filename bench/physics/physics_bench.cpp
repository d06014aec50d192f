// One fixed 0.02 s step of 200 dynamic bodies (boxes and round bodies, half and half) piled on a
// ground, in 2D and in 3D. Sleeping is off so the piles stay awake: the steady cost of a busy scene,
// contact events included.

#include <benchmark/benchmark.h>

#include "platform/physics2d/PhysicsWorld2D.h"
#include "platform/physics3d/PhysicsWorld3D.h"

namespace qb::platform {
namespace {

constexpr float dt = 0.02f;
// Laid out 20 to a layer, so 200 bodies make ten layers. An even count keeps boxes and round
// bodies equal in number.
constexpr int bodies = 200;
constexpr int settle_steps = 150;  // 3 s: the piles have formed and are touching

// Returns a world that has already settled, so callers time contacts and not the fall. Sleeping is
// turned off for the world and again for each body.
PhysicsWorld2D make_scene_2d() {
  PhysicsWorld2D world({.allow_sleep = false});
  const BodyHandle2D ground = world.create_body({.type = BodyType2D::Static, .position = {0.0f, -0.5f}});
  world.add_collider(ground, ColliderDef2D::box({60.0f, 1.0f}));
  for (int i = 0; i < bodies; ++i) {
    // Body 47 has column 7 and row 2, so it starts at x = -19 + 14 = -5 and y = 0.5 + 2.2 = 2.7.
    const float column = static_cast<float>(i % 20);
    const float row = static_cast<float>(i / 20);
    const BodyHandle2D b = world.create_body(
        {.type = BodyType2D::Dynamic, .position = {-19.0f + 2.0f * column, 0.5f + 1.1f * row}, .allow_sleep = false});
    // With 20 columns, i and its column are both even or both odd, so each column starts as a
    // stack of one shape.
    world.add_collider(b, i % 2 == 0 ? ColliderDef2D::box({0.9f, 0.9f}) : ColliderDef2D::circle(0.45f));
  }
  for (int i = 0; i < settle_steps; ++i) world.step(dt);
  return world;
}

PhysicsWorld3D make_scene_3d() {
  PhysicsWorld3D world;
  const BodyHandle3D ground = world.create_body({.type = BodyType3D::Static, .position = {0.0f, -0.5f, 0.0f}});
  world.add_collider(ground, ColliderDef3D::box({60.0f, 1.0f, 60.0f}));
  for (int i = 0; i < bodies; ++i) {
    // The 20 columns fold into a grid of five along x and four along z. Column 7 gives x = -9 + 2
    // * 4.5 = 0 and z = -6 + 1 * 4 = -2.
    const int column = i % 20;
    const float x = -9.0f + 4.5f * static_cast<float>(column % 5);
    const float z = -6.0f + 4.0f * static_cast<float>(column / 5);
    const float y = 0.5f + 1.1f * static_cast<float>(i / 20);
    const BodyHandle3D b = world.create_body(
        {.type = BodyType3D::Dynamic, .position = {x, y, z}, .allow_sleep = false});
    world.add_collider(b, i % 2 == 0 ? ColliderDef3D::box({0.9f, 0.9f, 0.9f}) : ColliderDef3D::sphere(0.45f));
  }
  for (int i = 0; i < settle_steps; ++i) world.step(dt);
  return world;
}

void BM_Step2D_200Bodies(benchmark::State& state) {
  // Built before the loop and so not timed. The same world carries on through the iterations, each
  // stepping from where the last one ended.
  PhysicsWorld2D world = make_scene_2d();
  std::size_t events = 0;
  for (auto _ : state) {
    const auto step_events = world.step(dt);
    events += step_events.size();
    benchmark::DoNotOptimize(step_events.data());
  }
  // Both counts become double before the division, so 500 events in 200 steps show as 2.5 and not
  // 2.
  state.counters["events_per_step"] =
      benchmark::Counter(static_cast<double>(events) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Step2D_200Bodies)->Unit(benchmark::kMicrosecond);

void BM_Step3D_200Bodies(benchmark::State& state) {
  PhysicsWorld3D world = make_scene_3d();
  std::size_t events = 0;
  for (auto _ : state) {
    const auto step_events = world.step(dt);
    events += step_events.size();
    benchmark::DoNotOptimize(step_events.data());
  }
  state.counters["events_per_step"] =
      benchmark::Counter(static_cast<double>(events) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Step3D_200Bodies)->Unit(benchmark::kMicrosecond);

// Building the scene (bodies and colliders, no steps) shows the cost of spawning.
void BM_Create3D_200Bodies(benchmark::State& state) {
  // The world is created and destroyed inside the loop, so its teardown is part of the time too.
  for (auto _ : state) {
    PhysicsWorld3D world;
    for (int i = 0; i < bodies; ++i) {
      const BodyHandle3D b = world.create_body({.type = BodyType3D::Dynamic,
                                                .position = {static_cast<float>(i % 20), static_cast<float>(i / 20), 0.0f}});
      // Centres are 1 apart and the radius is 0.45, so neighbours start with a gap of 0.1.
      world.add_collider(b, ColliderDef3D::sphere(0.45f));
    }
    benchmark::DoNotOptimize(world.body_count());
  }
}
BENCHMARK(BM_Create3D_200Bodies)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qb::platform

BENCHMARK_MAIN();
