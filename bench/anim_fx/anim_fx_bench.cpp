// Device frames with 1,000 animators or 1,000 running effects, against the same number of objects
// with a component that does nothing (the frame loop's own cost).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/fx/Flash.h"
#include "platform/fx/ShrinkAway.h"
#include "platform/fx/SpriteBurst.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/SpriteRenderer.h"

namespace qb::platform {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Idle : Component {
  void update() override {}
};

// A figure's animator: walking frames, a "jump" boolean and a timed "Flap" trigger state that
// scales the figure; every object flips its boolean every 10 frames and flaps every 25.
struct Driver : Component {
  Animator* anim = nullptr;
  int frame = 0;
  int phase = 0;  // spreads the changes over the frames
  void update() override {
    ++frame;
    if ((frame + phase) % 10 == 0) anim->set_bool("jump", !anim->get_bool("jump"));
    if ((frame + phase) % 25 == 0) anim->set_trigger("Flap");
  }
};

void add_animator(GameObject& o, int i) {
  o.add_component<SpriteRenderer>();
  auto& a = o.add_component<Animator>();
  a.add_bool("jump");
  a.add_trigger("Flap");
  a.add_state({.name = "Idle", .frames = {"idle0", "idle1", "idle2", "idle3"}, .frames_per_second = 8.0f});
  a.add_state(
      {.name = "Jump", .frames = {"jump0", "jump1"}, .frames_per_second = 12.0f, .loop_frames = false});
  a.add_state(
      {.name = "Flap", .duration = 0.3f, .next = "Idle", .scale_to = Vec3{1.2f}, .ease = Ease::QuadOut});
  a.add_transition({"Idle", "Jump", {{"jump", true}}});
  a.add_transition({"Jump", "Idle", {{"jump", false}}});
  a.add_transition({std::string(Animator::kAnyState), "Flap", {{"Flap"}}});
  auto& d = o.add_component<Driver>();
  d.anim = &a;
  d.phase = i;
}

void run(benchmark::State& state, const std::function<void(GameObject&, int)>& make) {
  constexpr int kObjects = 1000;
  DeviceConfig cfg;
  cfg.log_level = "warn";
  Device d(cfg);
  d.scenes().add(0, "bench", [&](Scene& s) {
    for (int i = 0; i < kObjects; ++i) make(s.create_object("obj"), i);
  });
  d.load_scene_now(0);
  for (int i = 0; i < 3; ++i) d.run_frame(kFrame);
  for (auto _ : state) d.run_frame(kFrame);
  state.counters["objects"] = static_cast<double>(d.scene()->object_count());
}

void BM_IdleComponents(benchmark::State& state) {
  run(state, [](GameObject& o, int) { o.add_component<Idle>(); });
}
void BM_Animators(benchmark::State& state) {
  run(state, add_animator);
}

void BM_FlashEffects(benchmark::State& state) {
  run(state, [](GameObject& o, int) {
    o.add_component<MeshRenderer>().color = Color{1, 1, 1, 0.5f};
    auto& f = o.add_component<Flash>();
    f.fade_per_second = 0.0f;  // stays for the whole run
    f.grow_per_second = 0.01f;
  });
}

void BM_ShrinkAwayEffects(benchmark::State& state) {
  run(state, [](GameObject& o, int) {
    // A ball broken in three pieces, shrinking for the whole run.
    for (int p = 0; p < 3; ++p) o.scene().create_object("piece", &o);
    auto& fx = o.add_component<ShrinkAway>();
    fx.delay = 0.0f;
    fx.start_scale = 1e6f;
  });
}

void BM_SpriteBurstEffects(benchmark::State& state) {
  run(state, [](GameObject& o, int) {
    auto& b = o.add_component<SpriteBurst>();
    b.count = 8;
    b.loop = true;
    b.drag = 2.0f;
  });
}

BENCHMARK(BM_IdleComponents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Animators)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlashEffects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShrinkAwayEffects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteBurstEffects)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qb::platform

BENCHMARK_MAIN();
