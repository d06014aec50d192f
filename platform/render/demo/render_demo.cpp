// Draws a sample frame headless (UI panels, text, sprites and a small 3D scene) and writes it
// as a PNG: qb_render_demo [out.png] [--landscape] [--zoom X,Y,W,H] [--window SECONDS]
// --zoom also writes out_zoom.png, that part of the frame enlarged four times, for looking at edges.
// --window shows the frame in a window for that long first (headless when no display).
#include "platform/render/Camera3D.h"
#include "platform/render/EventPump.h"
#include "platform/render/model/Mesh3D.h"
#include "platform/render/Painter2D.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Renderer3D.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/TextureLibrary.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace qb::platform;

namespace {

// The palette is opaque throughout and shared by the 2D panels and the 3D meshes, so changing one
// entry shows up in both parts of the frame.
constexpr Rgba8 kBackground{22, 26, 46, 255};
constexpr Rgba8 kSurface{38, 44, 72, 255};
constexpr Rgba8 kSurfaceAlt{52, 60, 96, 255};
constexpr Rgba8 kPrimary{88, 132, 255, 255};
constexpr Rgba8 kAccent{255, 196, 64, 255};
constexpr Rgba8 kDanger{255, 92, 110, 255};
constexpr Rgba8 kSuccess{72, 214, 140, 255};
constexpr Rgba8 kText{240, 243, 255, 255};
constexpr Rgba8 kMuted{160, 168, 200, 255};

// Paints in plain back-to-front order: each later call covers the earlier ones. Only widths follow
// the canvas; heights and vertical positions are fixed numbers, and the band from y 930 to 1140 is
// left free for draw_3d, which runs after this.
void draw_ui(RenderContext& ctx) {
  Painter2D& p = ctx.painter();
  TextRenderer& text = ctx.text();
  const float w = static_cast<float>(ctx.size().x);

  // Title bar.
  p.fill_rounded_rect({24, 24, w - 48, 120}, 28, kSurface);
  TextDrawStyle title;
  title.size = 54;
  title.weight = FontWeight::Bold;
  title.color = kText;
  text.draw("Quillbox", {24, 24, w - 48, 120}, title);

  // Score cards.
  const float card_w = (w - 72) / 2;
  for (int i = 0; i < 2; ++i) {
    // The 72 taken off the width is three gaps of 24: left, middle and right. At a width of 720
    // each card is 324 wide, with the cards starting at 24 and 372, so the second ends at 696, 24
    // short of the edge.
    const Rect card{24 + static_cast<float>(i) * (card_w + 24), 168, card_w, 180};
    // The shadow is the card's own rect moved 10 down and has to come first, so that the card
    // hides its middle and leaves the soft rim.
    p.fill_rounded_shadow({card.x, card.y + 10, card.w, card.h}, 32, 28, Rgba8{0, 0, 0, 150});
    p.fill_rounded_rect(card, 32, kSurfaceAlt);
    p.stroke_rounded_rect(card, 32, 4, i == 0 ? kPrimary : kDanger);
    TextDrawStyle label;
    label.size = 28;
    label.color = kMuted;
    label.valign = TextVAlign::Top;
    text.draw(i == 0 ? "You" : "Friend", {card.x, card.y + 20, card.w, 40}, label);
    TextDrawStyle score;
    score.size = 88;
    score.weight = FontWeight::Bold;
    score.color = i == 0 ? kPrimary : kDanger;
    text.draw(i == 0 ? "7" : "5", {card.x, card.y + 60, card.w, 110}, score);
  }

  // A wrapped paragraph with an explicit line break, left aligned.
  const Rect para{24, 372, w - 48, 200};
  p.fill_rounded_rect(para, 24, kSurface);
  TextDrawStyle body;
  body.size = 30;
  body.color = kText;
  body.align = TextHAlign::Left;
  body.valign = TextVAlign::Top;
  text.draw("Pop the balloons of your colour before your friend does.\nFirst to ten wins the round!",
            {para.x + 24, para.y + 20, para.w - 48, para.h - 40}, body);

  // Sprites.
  TextureLibrary& tex = ctx.textures();
  const Rgba8 balloon_colors[4] = {kDanger, kPrimary, kSuccess, kAccent};
  for (int i = 0; i < 4; ++i) {
    const auto balloon = tex.balloon(96, 128, balloon_colors[i]);
    const float x = 60 + static_cast<float>(i) * 160;
    // The string goes in before its balloon and starts at y 718, two units inside the picture that
    // ends at 720, so no gap shows at the knot. Its lower end swings by parity: x + 40 for even
    // balloons, x + 56 for odd ones.
    p.draw_line({x + 48, 718}, {x + 40 + static_cast<float>(i % 2) * 16, 800}, 2, kMuted);
    p.draw_texture(*balloon, {x, 592, 96, 128});
  }
  p.draw_texture(*tex.burst(120, kAccent), {560, 800, 120, 120});
  for (int i = 0; i < 3; ++i) {
    TextureDraw tilt;
    // The three stars are turned by 0, 12 and 24 degrees, which shows the upright and the rotated
    // drawing side by side.
    tilt.rotation_degrees = static_cast<float>(i) * 12.0f;
    p.draw_texture(*tex.star(56, 5, kAccent), {40 + static_cast<float>(i) * 64, 830, 56, 56}, tilt);
  }
  p.draw_texture(*tex.ring(72, 10, kSuccess), {260, 822, 72, 72});
  p.fill_circle({400, 858}, 34, kPrimary);
  const glm::vec2 tri[3] = {{450, 890}, {490, 822}, {530, 890}};
  p.fill_convex_polygon(tri, kSuccess);

  // Buttons.
  const Rect play{24, 1160, w - 48, 96};
  p.fill_rounded_shadow({play.x, play.y + 8, play.w, play.h}, 48, 20, Rgba8{0, 0, 0, 140});
  // A darker copy 6 units lower, then the face on top: what stays visible is a thin lip under the
  // button that gives it thickness.
  p.fill_rounded_rect({play.x, play.y + 6, play.w, play.h}, 48, Rgba8{40, 70, 170, 255});
  p.fill_rounded_rect(play, 48, kPrimary);
  TextDrawStyle button;
  button.size = 40;
  button.weight = FontWeight::Bold;
  button.color = kText;
  text.draw("Play online", play, button);
}

// Leaves the context as it found it: the clip pushed here is popped, and the viewport goes back to
// the full bounds. The backing panel is painted before the meshes so that it lies behind them.
void draw_3d(RenderContext& ctx) {
  Renderer3D& r3d = ctx.renderer3d();
  const glm::ivec2 s = ctx.size();
  r3d.set_viewport({24, 930, static_cast<float>(s.x) - 48, 210});
  Camera3D cam;
  cam.position = {2.6f, 2.6f, -4.2f};
  cam.fov_y_degrees = 40.0f;
  cam.look_at({0.0f, 0.6f, 0.0f});
  r3d.set_camera(cam);
  ctx.painter().fill_rounded_rect(r3d.viewport(), 24, Rgba8{30, 36, 60, 255});
  ctx.push_clip(r3d.viewport());

  // Function-local statics are built on the first call and reused, which matters when the window
  // loop calls this for every frame.
  static const Mesh3D cube = Mesh3D::cube();
  static const Mesh3D sphere = Mesh3D::sphere(20, 12);
  static const Mesh3D cylinder = Mesh3D::cylinder(20);
  static const Mesh3D capsule = Mesh3D::capsule(16, 6);
  static const Mesh3D floor = Mesh3D::grid(8);
  r3d.draw_mesh(floor, glm::scale(glm::mat4(1), {10, 1, 10}), Rgba8{70, 80, 120, 255});
  r3d.draw_mesh(cube, glm::translate(glm::mat4(1), {-2.2f, 0.5f, 0.0f}), kDanger);
  r3d.draw_mesh(sphere, glm::translate(glm::mat4(1), {-0.6f, 0.5f, 0.6f}), kPrimary);
  r3d.draw_mesh(cylinder, glm::translate(glm::mat4(1), {0.9f, 0.5f, -0.2f}), kSuccess);
  // The scale stands to the right of the translation, so it acts on the mesh first: the capsule
  // shrinks to 0.6 while its position stays at x 2.4.
  r3d.draw_mesh(capsule, glm::scale(glm::translate(glm::mat4(1), {2.4f, 0.6f, 0.3f}), glm::vec3(0.6f)),
                kAccent);
  // Moving first and turning second makes the label spin about its own spot instead of swinging
  // around the origin. For this camera the angle is atan2(-2.6, 4.2), about -32 degrees, which
  // takes -Z to roughly (0.53, 0, -0.85), the camera's horizontal direction.
  glm::mat4 label = glm::translate(glm::mat4(1), {0.0f, 1.8f, 0.0f});
  // The text reads from its -Z side: turn that side to the camera.
  label = glm::rotate(label, std::atan2(-cam.position.x, -cam.position.z), {0, 1, 0});
  r3d.draw_text(ctx.text(), "3D text", 48, FontWeight::Bold, kText, label, 0.6f);
  // The flush must come before pop_clip, so that whatever it puts on the canvas is still cut to
  // the viewport.
  r3d.flush_3d();
  ctx.pop_clip();
  r3d.set_viewport(ctx.bounds());
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = "render_demo.png";
  bool landscape = false;
  int zoom[4] = {0, 0, 0, 0};
  // A negative value means no window was asked for; zero or more sets params.windowed below.
  double window_seconds = -1.0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--landscape") {
      landscape = true;
    } else if (arg == "--window" && i + 1 < argc) {
      window_seconds = std::atof(argv[++i]);
    } else if (arg == "--zoom" && i + 1 < argc) {
      // All four numbers must convert: "10,20,30" yields 3 and ends the program before any context
      // is created.
      if (std::sscanf(argv[++i], "%d,%d,%d,%d", &zoom[0], &zoom[1], &zoom[2], &zoom[3]) != 4) {
        spdlog::error("demo: --zoom wants X,Y,W,H");
        return 1;
      }
    } else {
      out = arg;
    }
  }
  std::string error;
  RenderContextParams params;
  params.orientation = landscape ? CanvasOrientation::Landscape : CanvasOrientation::Portrait;
  params.windowed = window_seconds >= 0.0;
  auto ctx = RenderContext::create(params, error);
  // A window that cannot be opened is not fatal: the same parameters are tried once more without
  // it, and only a second failure ends the run.
  if (!ctx && params.windowed) {
    spdlog::warn("demo: {}; drawing headless", error);
    params.windowed = false;
    ctx = RenderContext::create(params, error);
  }
  if (!ctx) {
    spdlog::error("demo: {}", error);
    return 1;
  }
  // Asks the context rather than the option, so the headless fallback skips the preview. Quit or
  // Escape ends the preview only; the PNG is still written afterwards.
  if (ctx->windowed()) {
    EventPump pump(*ctx);
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(window_seconds * 1000.0);
    bool quit = false;
    while (!quit && SDL_GetTicks64() < end) {
      for (const RawInputEvent& e : pump.poll_events()) {
        // Keeping the old value in the "or" stops a later event of the same batch from clearing a
        // quit already seen.
        quit = quit || e.type == RawInputType::Quit || (e.type == RawInputType::KeyDown && e.key == "escape");
      }
      ctx->begin_frame(kBackground);
      draw_ui(*ctx);
      draw_3d(*ctx);
      ctx->end_frame();
    }
  }
  // The saved frame is drawn afresh. Both the PNG and the zoomed part are read from it before
  // end_frame closes it.
  ctx->begin_frame(kBackground);
  draw_ui(*ctx);
  draw_3d(*ctx);
  if (!ctx->save_png(out, &error)) {
    return 1;
  }
  if (zoom[2] > 0 && zoom[3] > 0) {
    const int kScale = std::getenv("QB_ZOOM") ? std::atoi(std::getenv("QB_ZOOM")) : 4;
    const RgbaImage frame = ctx->read_pixels();
    RgbaImage big(zoom[2] * kScale, zoom[3] * kScale);
    // Integer division repeats each frame pixel as a solid block without smoothing. At a scale of
    // 4, columns 0 to 3 show frame column zoom[0] and columns 4 to 7 the next one.
    big.fill([&](int x, int y) { return frame.at(zoom[0] + x / kScale, zoom[1] + y / kScale); });
    // With "out.png" this gives "out_zoom.png". A name without any dot makes rfind return npos, so
    // substr keeps it whole and "frame" becomes "frame_zoom.png".
    const std::string zoomed = out.substr(0, out.rfind('.')) + "_zoom.png";
    if (!big.save_png(zoomed, &error)) {
      spdlog::error("demo: {}", error);
      return 1;
    }
  }
  ctx->end_frame();
  spdlog::info("demo: wrote {}", out);
  return 0;
}
