// One device frame with one physics step (run_frame(0.02)) of a scene with 200 dynamic balls
// (a body and a round collider each) piled on a floor, in 2D and in 3D: component syncing, the
// world step, pose write-back and contact delivery together. Every ball is nudged in each
// fixed_update, as game code would, so no body falls asleep and the figure is the busy case.

#include <benchmark/benchmark.h>

#include "platform/engine/Component.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/physics3d/BoxCollider.h"
#include "platform/physics3d/Physics3D.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/physics3d/SphereCollider.h"

namespace qb::platform {
namespace {

constexpr float kStep = 0.02f;
constexpr int kBalls = 200;
constexpr int kSettleFrames = 150;  // 3 s: the piles have formed and are touching

// Counts the contact callbacks of its object.
struct Tally : Component {
  long long* count = nullptr;
  void on_collision_enter(const Collision&) override { ++*count; }
  void on_collision_exit(const Collision&) override { ++*count; }
};

struct Nudge2D : Component {
  Rigidbody2D* rb = nullptr;
  float sign = 1.0f;
  void start() override { rb = game_object().get_component<Rigidbody2D>(); }
  void fixed_update() override {
    sign = -sign;
    rb->add_force({0.01f * sign, 0.0f});
  }
};

struct Nudge3D : Component {
  Rigidbody* rb = nullptr;
  float sign = 1.0f;
  void start() override { rb = game_object().get_component<Rigidbody>(); }
  void fixed_update() override {
    sign = -sign;
    rb->add_force({0.01f * sign, 0.0f, 0.0f});
  }
};

void BM_DeviceFrame2D_200Balls(benchmark::State& state) {
  Device device;
  device.add_subsystem<Physics2D>(device);
  long long callbacks = 0;
  device.scenes().add(0, "bench", [&](Scene& s) {
    GameObject& ground = s.create_object("ground");
    ground.transform().set_position({0.0f, -0.5f, 0.0f});
    ground.add_component<BoxCollider2D>().size = {60.0f, 1.0f};
    for (int i = 0; i < kBalls; ++i) {
      GameObject& ball = s.create_object("ball");
      ball.transform().set_position(
          {-19.0f + 2.0f * static_cast<float>(i % 20), 0.5f + 1.1f * static_cast<float>(i / 20), 0.0f});
      ball.add_component<Rigidbody2D>();
      ball.add_component<CircleCollider2D>().radius = 0.45f;
      ball.add_component<Nudge2D>();
      ball.add_component<Tally>().count = &callbacks;
    }
  });
  device.load_scene_now(0);
  for (int i = 0; i < kSettleFrames; ++i) device.run_frame(kStep);
  callbacks = 0;
  for (auto _ : state) device.run_frame(kStep);
  state.counters["callbacks_per_frame"] =
      benchmark::Counter(static_cast<double>(callbacks) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DeviceFrame2D_200Balls)->Unit(benchmark::kMicrosecond);

void BM_DeviceFrame3D_200Balls(benchmark::State& state) {
  Device device;
  device.add_subsystem<Physics3D>(device);
  long long callbacks = 0;
  device.scenes().add(0, "bench", [&](Scene& s) {
    GameObject& ground = s.create_object("ground");
    ground.transform().set_position({0.0f, -0.5f, 0.0f});
    ground.add_component<BoxCollider>().size = {60.0f, 1.0f, 60.0f};
    for (int i = 0; i < kBalls; ++i) {
      const int column = i % 20;
      GameObject& ball = s.create_object("ball");
      ball.transform().set_position({-9.0f + 4.5f * static_cast<float>(column % 5), 0.5f + 1.1f * static_cast<float>(i / 20),
                                     -6.0f + 4.0f * static_cast<float>(column / 5)});
      ball.add_component<Rigidbody>();
      ball.add_component<SphereCollider>().radius = 0.45f;
      ball.add_component<Nudge3D>();
      ball.add_component<Tally>().count = &callbacks;
    }
  });
  device.load_scene_now(0);
  for (int i = 0; i < kSettleFrames; ++i) device.run_frame(kStep);
  callbacks = 0;
  for (auto _ : state) device.run_frame(kStep);
  state.counters["callbacks_per_frame"] =
      benchmark::Counter(static_cast<double>(callbacks) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DeviceFrame3D_200Balls)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qb::platform

BENCHMARK_MAIN();
