// Costs of the UI model per frame on a busy screen, and of the tween pass.
#include <benchmark/benchmark.h>

#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiSystem.h"

namespace qb::platform {
namespace {

std::string numbered(const char* stem, int i) {
  std::string s(stem);
  s += std::to_string(i);
  return s;
}

// A hub-like screen: header, a grid of `tiles` cards with a title and an icon each, a footer.
struct BusyScreen {
  Device device;
  // These references are taken from `device`, and members initialise in declaration order, so
  // `device` has to stay declared above them.
  Input& input = device.add_subsystem<Input>();
  UiSystem& ui = device.add_subsystem<UiSystem>(device);

  explicit BusyScreen(int tiles) {
    device.scenes().add(0, "hub", [tiles](Scene& s) {
      auto& root = ui::canvas(s, "Canvas");
      ui::panel(root, "Background", Placement::fill(), Theme::background, 0);
      ui::title(root, "Title", Placement::top(120, 40), "Quillbox");
      auto& grid = ui::grid(root, "Tiles", Placement::stretch({40, 200, 40, 200}), 3, {0, 150});
      for (int i = 0; i < tiles; ++i) {
        auto& tile = ui::button(grid, numbered("Tile", i), Placement::sized(10, 10), "Game",
                                {}, ButtonStyle::secondary());
        ui::image(tile, "Icon", Placement::at(Anchor::Top, {64, 64}, {0, 12}), "star");
      }
      ui::button(root, "Play", Placement::bottom(Theme::button_height, 40), "Play");
    });
    device.load_scene_now(0);
    // One frame runs here, ahead of the benchmark loops, so the first frame after loading is not
    // timed.
    device.run_frame(1.0f / 60.0f);
  }
};

void BM_HitTest(benchmark::State& state) {
  BusyScreen screen(static_cast<int>(state.range(0)));
  float y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(screen.ui.hit_test({360.0f, y}));
    // Sweeps down the column x = 360 in steps of 7: 0, 7 and so on to 1274 and 1281, then back to
    // 0, which makes 184 points a sweep.
    y = y > 1280.0f ? 0.0f : y + 7.0f;
  }
}
BENCHMARK(BM_HitTest)->Arg(24)->Arg(96);

void BM_DrawList(benchmark::State& state) {
  BusyScreen screen(static_cast<int>(state.range(0)));
  std::vector<UiDrawItem> items;
  for (auto _ : state) {
    // Clearing keeps the vector's capacity, so later passes do not time its growth again.
    items.clear();
    screen.ui.for_each_draw_item([&](const UiDrawItem& i) { items.push_back(i); });
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_DrawList)->Arg(24)->Arg(96);

// A whole frame of a busy screen with a tap: input, layout, routing, and the layout pass again.
void BM_UiFrameWithTap(benchmark::State& state) {
  BusyScreen screen(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Down and up both reach the input before the frame runs, so each iteration hands run_frame
    // one complete tap.
    screen.input.pointer_down({200, 400});
    screen.input.pointer_up({200, 400});
    screen.device.run_frame(1.0f / 60.0f);
  }
}
BENCHMARK(BM_UiFrameWithTap)->Arg(24)->Arg(96);

void BM_TweenPass(benchmark::State& state) {
  Device device;
  Tweens& tweens = device.add_subsystem<Tweens>();
  const int n = static_cast<int>(state.range(0));
  device.scenes().add(0, "s", [n](Scene& s) {
    for (int i = 0; i < n; ++i) s.create_object(numbered("o", i));
  });
  device.load_scene_now(0);
  std::vector<GameObject*> objects;
  // The names must be built just as in the scene lambda above: the pointers found here are
  // dereferenced below without a check.
  for (int i = 0; i < n; ++i) objects.push_back(device.scene()->find(numbered("o", i)));
  // At 1/60 s a pass, a duration of 1e6 s takes about 60 million passes to finish, so the tweens
  // stay live while the loop is timed.
  for (GameObject* o : objects) tweens.move(*o, {10, 10, 0}, 1e6f, Ease::QuartOut);
  for (auto _ : state) tweens.advance(1.0f / 60.0f, 1.0f / 60.0f);
  // Each pass counts as n items, so the runs with 100 and 1000 objects can be compared per tween.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenPass)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace qb::platform
