// Frames a second, headless at 720 x 1280, through the full SceneRenderer path (clear, world,
// UI, overlays), one core: a busy menu over 200 moving sprites, and 300 turning lit cubes.
//   qb_frontend_bench   (SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software are not needed: no window)
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/ads/AdService.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/SpriteRenderer.h"
#include "platform/share/ShareService.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace qb::platform;

// Moves sprites along circles, so positions change every frame as in a game, turning them too
// when asked (turned sprites take the textured-quad path).
class Orbit : public Component {
 public:
  Vec3 centre{0.0f};
  float radius = 1.0f;
  float phase = 0.0f;
  bool turn = false;
  void update() override {
    // Position and angle are computed afresh from the clock, so no error builds up over the
    // frames. The phase is in radians: a circle takes 2 * pi, about 6.28, seconds, in which a
    // turning sprite rotates by 40 * 6.28, about 251 degrees.
    const float t = static_cast<float>(device().time().time) + phase;
    transform().set_position(centre + Vec3{std::cos(t) * radius, std::sin(t) * radius, 0.0f});
    if (turn) transform().set_rotation(quat_from_z_deg(t * 40.0f));
  }
};

class Turn : public Component {
 public:
  float speed = 50.0f;  // degrees a second
  // Adds to the current rotation, scaled by frame time: 50 degrees a second is about 0.83 degrees
  // in a 1/60 second frame.
  void update() override { transform().rotate({0.0f, speed * device().time().delta_time, 0.0f}, true); }
};

// Owns a render context and a device with the subsystems the scenes use. The context comes first
// because SceneRenderer is given a reference to it, and the subsystems are added before the scene
// loads. A failed context creation throws with its error text.
struct Rig {
  std::unique_ptr<RenderContext> context;
  std::unique_ptr<Device> device;

  explicit Rig(const std::function<void(Scene&)>& build) {
    std::string error;
    context = RenderContext::create({}, error);
    if (!context) throw std::runtime_error(error);
    DeviceConfig config;
    config.log_level = "warn";
    device = std::make_unique<Device>(config);
    device->add_subsystem<Input>();
    device->add_subsystem<UiSystem>(*device);
    auto& ads = device->add_subsystem<AdService>(device->log(), "");
    device->add_subsystem<ShareService>(device->log());
    device->add_subsystem<SceneRenderer>(*context);
    ads.initialize();
    ads.show_banner();
    device->scenes().add(0, "bench", build);
    device->load_scene_now(0);
  }
  ~Rig() { device.reset(); }  // the renderer's textures go before the context
  // The step is fixed at 1/60 second whatever the real speed, so the motion shown in a given frame
  // does not depend on how fast the machine runs.
  void frame() {
    device->run_frame(1.0f / 60.0f);
    context->end_frame();
  }
};

// Sets the orthographic size in both cases; the perspective caller sets field_of_view on the
// returned camera, and both callers place it themselves.
Camera& add_camera(Scene& s, bool orthographic) {
  GameObject& cam = s.create_object("Main Camera");
  cam.set_tag("MainCamera");
  auto& c = cam.add_component<Camera>();
  c.orthographic = orthographic;
  c.orthographic_size = 6.4f;
  c.background = Theme::background;
  return c;
}

void ui_heavy(Scene& s, bool turning) {
  GameObject& cam = add_camera(s, true).game_object();
  cam.transform().set_position({0, 0, -10});
  const char* sprites[] = {"circle", "star", "balloon", "coin", "heart", "ring", "square", "diamond"};
  for (int i = 0; i < 200; ++i) {
    GameObject& o = s.create_object("Sprite" + std::to_string(i));
    auto& r = o.add_component<SpriteRenderer>();
    r.sprite = sprites[i % 8];
    r.size = Vec2{0.5f + 0.1f * static_cast<float>(i % 5)};
    r.color = i % 2 ? Theme::player_one : Theme::player_two;
    r.sorting_order = i % 3;
    auto& orbit = o.add_component<Orbit>();
    // Ten columns 0.7 apart and twenty rows 0.6 apart. Sprite 37 is in column 7, row 3: x = 4.9 -
    // 3.2 = 1.7, y = 1.8 - 6.0 = -4.2. The integer division picks the row, so it must happen
    // before the cast.
    orbit.centre = {static_cast<float>(i % 10) * 0.7f - 3.2f, static_cast<float>(i / 10) * 0.6f - 6.0f, 0.0f};
    orbit.radius = 0.3f;
    orbit.phase = static_cast<float>(i);
    orbit.turn = turning;
  }
  Canvas& root = ui::canvas(s, "Canvas");
  Panel& header = ui::card(root, "Header", Placement::top(170, Theme::space_m));
  ui::title(header, "Title", Placement::top(90, Theme::space_s), "Quillbox");
  ui::text(header, "Subtitle", Placement::bottom(44, Theme::space_s), "Party games for two", Theme::font_caption);
  Panel& card = ui::card(root, "Card", Placement::stretch({Theme::space_m, 220, Theme::space_m, 130}));
  card.border_color = Theme::outline;
  card.border_width = 2;
  auto& grid = ui::grid(card, "Grid", Placement::fill(), 2, {0, 88}, Theme::space_s, Margins{Theme::space_m});
  for (int i = 0; i < 16; ++i) {
    const ButtonStyle style = i % 3 == 0 ? ButtonStyle::accent() : i % 3 == 1 ? ButtonStyle::primary() : ButtonStyle::secondary();
    ui::button(grid, "Button" + std::to_string(i), Placement::sized(0, 88), "Game " + std::to_string(i + 1), {}, style);
  }
  ui::input(card, "Field", Placement::bottom(Theme::input_height, Theme::space_m), "Your name");
  for (int i = 0; i < 6; ++i) {
    // Two rows of three: for i = 4, x = 40 + 220 = 260 and y = 180 + 40 = 220.
    ui::text(root, "Score" + std::to_string(i), Placement::at(Anchor::TopLeft, {200, 40}, {40.0f + 220.0f * static_cast<float>(i % 3), 180.0f + 40.0f * static_cast<float>(i / 3)}),
             "Score " + std::to_string(i * 7), Theme::font_caption);
  }
}

void cubes(Scene& s) {
  Camera& camera = add_camera(s, false);
  camera.field_of_view = 50.0f;
  camera.transform().set_position({0, 9, -16});
  // Aims from the position set just above, so it has to come after it.
  camera.transform().look_at({0, 0, 0});
  const Color colors[] = {Theme::primary, Theme::danger, Theme::success, Theme::accent, Theme::player_two};
  for (int i = 0; i < 300; ++i) {
    GameObject& o = s.create_object("Cube" + std::to_string(i));
    const int x = i % 20;
    const int z = i / 20;
    // Twenty columns by fifteen rows, one unit apart and centred on the origin: x runs from -9.5
    // to 9.5 and z from -7 to 7. Cube 45 has x = 5 and z = 2, so it lands at (-4.5, 0, -5).
    o.transform().set_position({static_cast<float>(x) - 9.5f, 0.0f, static_cast<float>(z) - 7.0f});
    o.transform().set_local_scale(Vec3{0.6f});
    o.add_component<MeshRenderer>().color = colors[i % 5];
    // Speeds run from 20 to 80 degrees a second in a cycle of 7, against 5 colours, so a pairing
    // repeats only every 35 cubes.
    o.add_component<Turn>().speed = 20.0f + static_cast<float>(i % 7) * 10.0f;
  }
  Canvas& root = ui::canvas(s, "Hud");
  ui::text(root, "Score", Placement::top(60, Theme::space_m), "Score 120", Theme::font_heading);
}

// Building the rig and the warm-up frames stay outside the timed loop. The fps counter is a rate:
// iterations divided by the measured time, which is wall-clock time because the benchmarks are
// registered with UseRealTime.
void run(benchmark::State& state, const std::function<void(Scene&)>& build) {
  Rig rig(build);
  for (int i = 0; i < 30; ++i) rig.frame();  // textures and text made once, as in a running app
  for (auto _ : state) rig.frame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_UiHeavyWith200Sprites(benchmark::State& state) {
  run(state, [](Scene& s) { ui_heavy(s, false); });
}
// Differs from the benchmark above only in the turning flag, so the gap between the two results is
// the cost of turning the sprites.
void BM_UiHeavyWith200TurningSprites(benchmark::State& state) {
  run(state, [](Scene& s) { ui_heavy(s, true); });
}
void BM_300LitCubes(benchmark::State& state) { run(state, cubes); }

BENCHMARK(BM_UiHeavyWith200Sprites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UiHeavyWith200TurningSprites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_300LitCubes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
