// One frame of a device with many ticking objects and running routines.
#include <benchmark/benchmark.h>

#include "platform/engine/Component.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace qb::platform {
namespace {

// Ticking load: each update reads the frame time and writes the transform, so every object costs
// some real work per frame.
struct Spinner : Component {
  float angle = 0.0f;
  void update() override {
    angle += 90.0f * device().time().delta_time;
    transform().set_local_position({angle * 0.001f, 0.0f, 0.0f});
  }
};

// The routine never ends, and each beat waits once for the next frame and once on a timer; at 1/60
// second a frame, 0.05 seconds is about three frames.
struct Pulser : Component {
  int beats = 0;
  Routine pulse() {
    for (;;) {
      ++beats;
      co_await next_frame();
      co_await wait_seconds(0.05f);
    }
  }
  void start() override { start_routine("pulse", pulse()); }
};

void BM_DeviceFrame(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const int routines = static_cast<int>(state.range(1));
  DeviceConfig cfg;
  cfg.log_level = "warn";
  Device d(cfg);
  d.scenes().add(0, "bench", [&](Scene& s) {
    for (int i = 0; i < objects; ++i) {
      GameObject& o = s.create_object("obj");
      o.add_component<Spinner>();
      // The first objects also carry a routine, so Args({1000, 100}) gives 1000 ticking objects
      // and 100 routines.
      if (i < routines) o.add_component<Pulser>();
    }
  });
  d.load_scene_now(0);
  // Run outside the timed loop so that first-frame work is not measured.
  d.run_frame(1.0f / 60.0f);
  for (auto _ : state) d.run_frame(1.0f / 60.0f);
  state.counters["objects"] = objects;
  state.counters["routines"] = static_cast<double>(d.scheduler().routine_count());
}
BENCHMARK(BM_DeviceFrame)->Args({1000, 100})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qb::platform

BENCHMARK_MAIN();
