// Headless frames per second at 720 x 1280 (SDL software renderer, one core):
//   UiFrame          20 rounded panels (half with borders), 40 texts, 200 sprites at their own size
//   UiFrameTinted    the same with the sprites tinted from a palette of six (one half transparent)
//   UiFrameRotated   the same with every sprite tilted at its own fixed angle
//   UiFrameSpinning  every sprite turning to a new angle each frame (no kept copies possible)
//   UiFrameSpinningFast  the same with Painter2D::set_fast_software_rotation (nearest texel)
//   Cubes3D          300 lit cubes in perspective, drawn with the depth test
//   DepthMeshes3D    300 lit meshes of four shapes (boxes, ring slices, cylinders, spheres) that
//                    cross and sit inside each other, depth-tested, a floor under them
// Every frame is drawn completely: clear, draw, flush.
#include "platform/render/Camera3D.h"
#include "platform/render/model/Mesh3D.h"
#include "platform/render/Painter2D.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Renderer3D.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/TextureLibrary.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qb::platform;

// Returns null when no context can be created, with the benchmark already marked as skipped.
// Callers must test the result and return before their timed loop.
std::unique_ptr<RenderContext> make_context(benchmark::State& state) {
  std::string error;
  auto ctx = RenderContext::create({}, error);
  if (!ctx) {
    state.SkipWithError(error.c_str());
  }
  return ctx;
}

// The tilt and the tint are stored for every sprite, whatever the mode; draw_ui decides whether to
// apply them. This way all modes share one layout.
struct Sprite {
  TexturePtr texture;
  Rect rect;
  float rotation;
  Rgba8 tint;
};

// Everything random or built from strings is prepared here once, so the timed frames only draw.
struct UiScene {
  std::vector<Rect> panels;
  std::vector<std::pair<std::string, Rect>> texts;
  std::vector<Sprite> sprites;
};

constexpr std::array<Rgba8, 6> kTints{Rgba8{255, 255, 255, 255}, Rgba8{255, 200, 200, 255},
                                      Rgba8{200, 255, 200, 255}, Rgba8{160, 160, 160, 255},
                                      Rgba8{255, 255, 255, 160}, Rgba8{255, 230, 150, 255}};

UiScene make_ui_scene(RenderContext& ctx) {
  // The fixed seed repeats the layout from run to run, which keeps results comparable. Adding or
  // removing a draw shifts every value after it and so changes the scene.
  std::mt19937 rng(42);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  UiScene scene;
  for (int i = 0; i < 20; ++i) {
    // The ranges keep panels inside the frame: at most 420 + 300 = 720 across and 1130 + 150 =
    // 1280 down.
    scene.panels.push_back({uniform(0, 420), uniform(0, 1130), uniform(160, 300), uniform(90, 150)});
  }
  const std::array<const char*, 8> words{"Score",         "Round 3",    "Your turn!",
                                         "Friend joined", "Play again", "Waiting for player two",
                                         "Tap to pop",    "Best: 42"};
  for (int i = 0; i < 40; ++i) {
    // The index at the end makes all 40 strings different, even where the words repeat: "Score 0",
    // "Score 8", "Score 16".
    scene.texts.emplace_back(
        std::string(words[static_cast<std::size_t>(i) % words.size()]) + " " + std::to_string(i),
        Rect{uniform(0, 420), uniform(0, 1200), 300, 60});
  }
  TextureLibrary& lib = ctx.textures();
  const std::array<Rgba8, 4> colors{Rgba8{255, 92, 110, 255}, Rgba8{88, 132, 255, 255},
                                    Rgba8{72, 214, 140, 255}, Rgba8{255, 196, 64, 255}};
  for (int i = 0; i < 200; ++i) {
    // Colour repeats every four sprites and shape every three, so all twelve pairs occur before
    // the pattern starts again.
    const Rgba8 c = colors[static_cast<std::size_t>(i) % colors.size()];
    TexturePtr tex = i % 3 == 0   ? lib.balloon(48, 64, c)
                     : i % 3 == 1 ? lib.star(56, 5, c)
                                  : lib.circle(48, c);
    // The size is read back from the texture, so the sprite is drawn unscaled.
    const float w = static_cast<float>(tex->width());
    const float h = static_cast<float>(tex->height());
    // Tints come from a small palette, as in the games (team colours, pressed or disabled looks).
    const Rgba8 tint = kTints[static_cast<std::size_t>(i * 7) % kTints.size()];
    // Subtracting the size keeps an untilted sprite inside the frame: one 48 wide gets x up to
    // 672. As 7 leaves 1 when divided by 6, the tint index equals i % 6, so balloons only get
    // tints 0 and 3.
    scene.sprites.push_back({tex, {uniform(0, 720 - w), uniform(0, 1280 - h), w, h}, uniform(-30, 30), tint});
  }
  return scene;
}

// Bit flags, joined with |. kSpin does nothing without kRotate, because the spin is only added to
// the angle in the rotating branch of draw_ui.
enum Mode { kTint = 1, kRotate = 2, kFast = 4, kSpin = 8 };

void draw_ui(RenderContext& ctx, const UiScene& scene, int mode, int frame) {
  const bool tint = (mode & kTint) != 0;
  const bool rotate = (mode & kRotate) != 0;
  // Set on every call, for off as well as on, so the mode alone decides and no earlier setting
  // carries over.
  ctx.painter().set_fast_software_rotation((mode & kFast) != 0);
  // Three degrees a frame makes a full turn in 120 frames: frame 40 gives 120 degrees, frame 119
  // gives 357, and frame 120 is back at 0.
  const float spin = (mode & kSpin) != 0 ? 3.0f * static_cast<float>(frame % 120) : 0.0f;
  ctx.begin_frame({22, 26, 46, 255});
  Painter2D& p = ctx.painter();
  for (std::size_t i = 0; i < scene.panels.size(); ++i) {
    p.fill_rounded_rect(scene.panels[i], 24, {38, 44, 72, 255});
    if (i % 2 == 0) {
      p.stroke_rounded_rect(scene.panels[i], 24, 4, {88, 132, 255, 255});
    }
  }
  TextDrawStyle style;
  style.size = 30;
  style.color = {240, 243, 255, 255};
  for (const auto& [text, box] : scene.texts) {
    ctx.text().draw(text, box, style);
  }
  for (const Sprite& s : scene.sprites) {
    // A new set of options for each sprite, so what the mode leaves out keeps its default.
    TextureDraw how;
    if (tint) {
      how.tint = s.tint;
    }
    if (rotate) {
      how.rotation_degrees = s.rotation + spin;
    }
    p.draw_texture(*s.texture, s.rect, how);
  }
  ctx.end_frame();
}

// Shared body of the UI benchmarks, which differ only in their mode flags. The context is declared
// before the scene and so outlives the textures the scene holds.
void run_ui(benchmark::State& state, int mode) {
  auto ctx = make_context(state);
  if (!ctx) return;
  const UiScene scene = make_ui_scene(*ctx);
  int frame = 0;
  draw_ui(*ctx, scene, mode, frame++);  // warm the caches: steady-state frames are what matter
  for (auto _ : state) {
    draw_ui(*ctx, scene, mode, frame++);
  }
  // kIsRate divides the count by the measured time: 300 frames in 2 seconds show as 150.
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_UiFrame(benchmark::State& state) { run_ui(state, 0); }
void BM_UiFrameTinted(benchmark::State& state) { run_ui(state, kTint); }
void BM_UiFrameRotated(benchmark::State& state) { run_ui(state, kRotate); }
// Needs kRotate as well, since that flag turns on the angle to which the spin is added.
void BM_UiFrameSpinning(benchmark::State& state) { run_ui(state, kRotate | kSpin); }
void BM_UiFrameSpinningFast(benchmark::State& state) { run_ui(state, kRotate | kSpin | kFast); }

void BM_Cubes3D(benchmark::State& state) {
  auto ctx = make_context(state);
  if (!ctx) return;
  const Mesh3D cube = Mesh3D::cube();
  std::mt19937 rng(7);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  std::vector<std::pair<glm::mat4, Rgba8>> cubes;
  for (int i = 0; i < 300; ++i) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), {uniform(-6, 6), uniform(-10, 10), uniform(-12, 2)});
    // The axis has a fixed z of 0.5, so its length is never zero and normalize has a valid
    // direction. The angle covers about one full turn in radians.
    m = glm::rotate(m, uniform(0, 6.28f), glm::normalize(glm::vec3(uniform(-1, 1), uniform(-1, 1), 0.5f)));
    // Scale is multiplied in last and so acts first on a vertex: the cube is sized and turned
    // about its own centre, then moved into place.
    cubes.emplace_back(
        glm::scale(m, glm::vec3(uniform(0.5f, 1.2f))),
        Rgba8{static_cast<std::uint8_t>(uniform(60, 255)), static_cast<std::uint8_t>(uniform(60, 255)),
              static_cast<std::uint8_t>(uniform(60, 255)), 255});
  }
  Camera3D cam;
  // Cube centres lie between z = -12 and z = 2, so from z = 16 they are all in front of the
  // camera.
  cam.position = {0.0f, 2.0f, 16.0f};
  cam.look_at({0.0f, 0.0f, -4.0f});
  std::size_t drawn = 0;
  for (auto _ : state) {
    ctx->begin_frame({22, 26, 46, 255});
    Renderer3D& r3d = ctx->renderer3d();
    r3d.set_camera(cam);
    for (const auto& [model, color] : cubes) {
      r3d.draw_mesh(cube, model, color);
    }
    ctx->end_frame();
    // Read after end_frame, once the frame is complete. Each iteration draws the same cubes with
    // the same camera, so the last frame's count can stand for the others.
    drawn = r3d.last_stats().triangles_out;
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["triangles"] = static_cast<double>(drawn);
}

void BM_DepthMeshes3D(benchmark::State& state) {
  auto ctx = make_context(state);
  if (!ctx) return;
  const std::array<Mesh3D, 4> shapes{Mesh3D::box({1.6f, 0.5f, 0.9f}), Mesh3D::ring_sector(0.6f, 1.2f, 0.3f, 0, 300),
                                     Mesh3D::cylinder(16), Mesh3D::sphere(12, 8)};
  const Mesh3D floor = Mesh3D::grid(1);
  std::mt19937 rng(11);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  // Points into the shapes array instead of holding a mesh of its own, so shapes must outlive the
  // items and stay in place.
  struct Item {
    const Mesh3D* mesh;
    glm::mat4 model;
    Rgba8 color;
  };
  std::vector<Item> items;
  for (int i = 0; i < 300; ++i) {
    // Packed closely, so many overlap and intersect.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), {uniform(-4, 4), uniform(-7, 7), uniform(-8, 2)});
    m = glm::rotate(m, uniform(0, 6.28f), glm::normalize(glm::vec3(uniform(-1, 1), uniform(-1, 1), 0.5f)));
    // Shapes are dealt out in turn, 75 of each over the 300 items.
    items.push_back({&shapes[static_cast<std::size_t>(i) % shapes.size()], glm::scale(m, glm::vec3(uniform(0.6f, 1.3f))),
                     Rgba8{static_cast<std::uint8_t>(uniform(60, 255)), static_cast<std::uint8_t>(uniform(60, 255)),
                           static_cast<std::uint8_t>(uniform(60, 255)), 255}});
  }
  // Scaled to 30 in x and z first, then moved down to y = -8, one unit below the lowest possible
  // mesh centre.
  const glm::mat4 floor_model = glm::scale(glm::translate(glm::mat4(1.0f), {0, -8, -3}), {30, 1, 30});
  Camera3D cam;
  cam.position = {0.0f, 3.0f, 14.0f};
  cam.look_at({0.0f, 0.0f, -3.0f});
  std::size_t drawn = 0;
  for (auto _ : state) {
    ctx->begin_frame({22, 26, 46, 255});
    Renderer3D& r3d = ctx->renderer3d();
    r3d.set_camera(cam);
    r3d.draw_mesh(floor, floor_model, Rgba8{90, 96, 120, 255});
    for (const Item& item : items) {
      r3d.draw_mesh(*item.mesh, item.model, item.color);
    }
    ctx->end_frame();
    drawn = r3d.last_stats().triangles_out;
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // A plain value, not a rate: triangles in one frame, floor included.
  state.counters["triangles"] = static_cast<double>(drawn);
}

BENCHMARK(BM_UiFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UiFrameTinted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UiFrameRotated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UiFrameSpinning)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UiFrameSpinningFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cubes3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepthMeshes3D)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Headless drawing needs no display; keep SDL from looking for one anyway.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  // Initialize takes the flags it knows out of argv, so the check after it sees only what is left,
  // and a mistyped flag ends the program with 1 before anything runs.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
