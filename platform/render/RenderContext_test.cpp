/*
 * Checks that the canvas holds the expected pixels whether it is drawn headless or in a window,
 * and that saving, resizing and pointer mapping agree with it. The fixture tests share one
 * headless context, which is put back to portrait with a fresh frame before each of them, so they
 * may leave it in another orientation. The window tests create their own contexts and choose the
 * SDL video driver through the environment first. One scene helper feeds both kinds of context, so
 * their frames can be compared sample by sample.
 */
#include "platform/render/RenderContext.h"

#include "platform/render/EventPump.h"
#include "platform/render/Painter2D.h"
#include "platform/render/RenderTestFixture.h"
#include "platform/render/Renderer3D.h"
#include "platform/render/model/Mesh3D.h"

#include <glm/gtc/matrix_transform.hpp>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace qb::platform {
namespace {

// All three colour channels differ, so a swap of any two of them fails the exact comparisons.
constexpr Rgba8 kGreen{30, 200, 90, 255};

std::string temp_png(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("qb_render_") + name + ".png")).string();
}

using RenderContextTest = HeadlessTest;

TEST_F(RenderContextTest, SavePngWritesTheCanvasAtReferenceSize) {
  for (CanvasOrientation o : {CanvasOrientation::Portrait, CanvasOrientation::Landscape}) {
    ctx().set_orientation(o);
    ctx().begin_frame(kBackground);
    const glm::ivec2 size = ctx().size();
    // The square touches the right edge, so it moves with the canvas width: x runs from 620 to 720
    // in portrait and from 1180 to 1280 in landscape.
    ctx().painter().fill_rect({static_cast<float>(size.x) - 100, 50, 100, 100}, kGreen);
    const std::string path = temp_png(o == CanvasOrientation::Portrait ? "portrait" : "landscape");
    std::string error;
    ASSERT_TRUE(ctx().save_png(path, &error)) << error;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // Converting to RGBA32 fixes the byte order as r, g, b, a on any machine, which lets the code
    // below index single bytes whatever format the PNG loader returned.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(rgba->w, size.x);
    EXPECT_EQ(rgba->h, size.y);
    // Rows are stepped by pitch, in bytes, because a surface may pad them. The sample is the
    // middle of the square: (670, 100) in portrait.
    const auto* px = static_cast<const std::uint8_t*>(rgba->pixels) + 100 * rgba->pitch + (size.x - 50) * 4;
    EXPECT_TRUE(near_color({px[0], px[1], px[2], px[3]}, kGreen, 0));
    const auto* bg = static_cast<const std::uint8_t*>(rgba->pixels) + 10 * rgba->pitch + 10 * 4;
    EXPECT_TRUE(near_color({bg[0], bg[1], bg[2], bg[3]}, kBackground, 0));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    std::filesystem::remove(path);
  }
  // The loop ends on landscape and the context keeps that orientation afterwards.
  EXPECT_EQ(ctx().size(), glm::ivec2(1280, 720));
}

TEST_F(RenderContextTest, LandscapeUsesTheWholeWideCanvas) {
  ctx().set_orientation(CanvasOrientation::Landscape);
  ctx().begin_frame(kBackground);
  ctx().painter().fill_rect({0, 0, 1280, 720}, kGreen);
  // The last valid pixel is one less than the size on each axis; the reads below step just past
  // the right, bottom and left edges.
  EXPECT_TRUE(near_color(pixel(1279, 719), kGreen, 0));
  EXPECT_TRUE(near_color(pixel(1280, 10), Rgba8::transparent(), 0));  // off the canvas
  EXPECT_TRUE(near_color(pixel(10, 720), Rgba8::transparent(), 0));
  EXPECT_TRUE(near_color(pixel(-1, 0), Rgba8::transparent(), 0));
  const RgbaImage all = ctx().read_pixels();
  EXPECT_EQ(all.width(), 1280);
  EXPECT_EQ(all.height(), 720);
  EXPECT_TRUE(near_color(all.at(640, 360), kGreen, 0));
}

TEST_F(RenderContextTest, SavingToAnUnwritablePathIsAnErrorNotACrash) {
  std::string error;
  EXPECT_FALSE(ctx().save_png("/nonexistent-dir/x/y.png", &error));
  EXPECT_NE(error.find("/nonexistent-dir/x/y.png"), std::string::npos);
}

TEST(RenderContextWindow, DrawsTheSameFrameAsHeadlessAndMapsPointerThroughTheLetterbox) {
  // Has to run before the context is created, since SDL picks its video driver when video starts
  // up.
  use_test_video_driver();
  std::string error;
  RenderContextParams params;
  params.windowed = true;
  params.vsync = false;
  auto ctx = RenderContext::create(params, error);
  ASSERT_NE(ctx, nullptr) << error;
  ASSERT_TRUE(ctx->windowed());
  ctx->begin_frame({5, 5, 5, 255});
  ctx->painter().fill_rounded_rect({100, 100, 300, 200}, 40, kGreen);
  EXPECT_TRUE(near_color(ctx->read_pixel(250, 200), kGreen, 0));
  // This point lies inside the rectangle's bounds but outside its rounded corner: the arc is
  // centred on (140, 140) with radius 40, and (101, 101) is about 55 away.
  EXPECT_TRUE(near_color(ctx->read_pixel(101, 101), {5, 5, 5, 255}, 0));
  ctx->end_frame();
  EXPECT_TRUE(near_color(ctx->read_pixel(250, 200), kGreen, 0));  // still readable after presenting

  // A wide window: the portrait canvas sits in the middle with bars left and right.
  SDL_SetWindowSize(ctx->sdl_window(), 1000, 640);
  // The scale is the smaller of 1000 / 720 and 640 / 1280, so 0.5. The canvas is then 360 points
  // wide, leaving (1000 - 360) / 2 = 320 on each side.
  const Letterbox box = ctx->window_letterbox();
  EXPECT_FLOAT_EQ(box.scale(), 0.5f);
  EXPECT_EQ(box.offset(), glm::vec2(320, 0));
  EventPump pump(*ctx);
  std::vector<RawInputEvent> out;
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.windowID = SDL_GetWindowID(ctx->sdl_window());
  e.button.x = 100;  // in the left bar
  e.button.y = 320;
  pump.translate(e, out);
  EXPECT_TRUE(out.empty());
  // Now inside the canvas: (500 - 320) / 0.5 = 360 and 320 / 0.5 = 640, the centre in reference
  // units.
  e.button.x = 500;
  pump.translate(e, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].position, glm::vec2(360, 640));
  e.button.windowID = 9999;  // another window's event
  // New events are appended to the vector, so an ignored one shows as an unchanged size of 1.
  pump.translate(e, out);
  EXPECT_EQ(out.size(), 1u);

  // Turning to landscape turns the window too and the canvas follows.
  ctx->set_orientation(CanvasOrientation::Landscape);
  // The new orientation applies only from here, so the frame must begin before anything is drawn
  // at landscape coordinates. The rectangle below ends exactly at (1280, 720).
  ctx->begin_frame();
  ctx->painter().fill_rect({1200, 600, 80, 120}, kGreen);
  EXPECT_TRUE(near_color(ctx->read_pixel(1279, 719), kGreen, 0));
  ctx->end_frame();
  EXPECT_GT(ctx->window_size().x, ctx->window_size().y);
}

// Crossing cubes over a 2D panel, a translucent quad in front, half the frame clipped away.
RgbaImage draw_3d_scene(RenderContext& ctx) {
  ctx.begin_frame({5, 5, 5, 255});
  ctx.painter().fill_rect({0, 500, 720, 300}, kGreen);
  Renderer3D& r3d = ctx.renderer3d();
  r3d.set_viewport(ctx.bounds());
  Camera3D cam;
  cam.position = {0.0f, 1.5f, -6.0f};
  cam.look_at({0, 0, 0});
  r3d.set_camera(cam);
  const Mesh3D cube = Mesh3D::cube();
  // The two stretched cubes pass through each other, so neither is wholly in front. Only a depth
  // test per pixel gives the right picture, not an order of whole triangles.
  for (const float turn : {30.0f, -30.0f}) {
    const glm::mat4 m = glm::scale(glm::rotate(glm::mat4(1.0f), glm::radians(turn), {0, 1, 0}), {3.0f, 0.8f, 0.8f});
    r3d.draw_mesh(cube, m, turn > 0 ? Rgba8{230, 40, 40, 255} : Rgba8{40, 60, 230, 255});
  }
  MeshDraw glass;
  // An alpha below 255 sends the quad down the blended path, which is drawn after the opaque
  // cubes.
  glass.color = {255, 255, 255, 100};
  glass.lit = false;
  glass.cull_back = false;
  r3d.draw_mesh(Mesh3D::quad(), glm::translate(glm::mat4(1.0f), {0.5f, -0.5f, -1.5f}), glass);
  ctx.push_clip({0, 0, 500, 1280});
  r3d.draw_mesh(cube, glm::translate(glm::mat4(1.0f), {1.5f, 1.5f, 0.0f}), Rgba8{240, 220, 30, 255});
  ctx.pop_clip();
  r3d.flush_3d();
  return ctx.read_pixels();
}

TEST(RenderContextWindow, ThreeDInAWindowLooksAsItDoesHeadless) {
  use_test_video_driver();
  std::string error;
  RenderContextParams params;
  params.windowed = true;
  params.vsync = false;
  auto window = RenderContext::create(params, error);
  ASSERT_NE(window, nullptr) << error;
  auto headless = RenderContext::create({}, error);
  ASSERT_NE(headless, nullptr) << error;
  for (int frame = 0; frame < 2; ++frame) {  // the second frame reuses the window's 3D layer
    const RgbaImage a = draw_3d_scene(*window);
    const RgbaImage b = draw_3d_scene(*headless);
    int differing = 0, drawn = 0;
    // Every third pixel in both directions is compared, 427 rows of 240 samples, which keeps the
    // test quick.
    for (int y = 0; y < 1280; y += 3) {
      for (int x = 0; x < 720; x += 3) {
        differing += near_color(a.at(x, y), b.at(x, y), 2) ? 0 : 1;
        drawn += a.at(x, y) == Rgba8{5, 5, 5, 255} ? 0 : 1;
      }
    }
    EXPECT_EQ(differing, 0) << "frame " << frame;
    // Two frames showing nothing but the clear colour would also match, so a minimum of drawn
    // samples is required.
    EXPECT_GT(drawn, 10000);
    window->end_frame();
  }
}

TEST(RenderContextWindow, WithoutADisplayAWindowIsAClearErrorAndHeadlessStillWorks) {
  const char* previous = std::getenv("SDL_VIDEODRIVER");
  // The value is copied because the setenv call below may invalidate the pointer getenv returned.
  // After that, the pointer is used only to tell unset from set.
  const std::string saved = previous != nullptr ? previous : "";
  setenv("SDL_VIDEODRIVER", "no-such-display", 1);
  std::string error;
  RenderContextParams params;
  params.windowed = true;
  // These checks are EXPECT rather than ASSERT, so a failure still reaches the code that restores
  // the environment for later tests.
  EXPECT_EQ(RenderContext::create(params, error), nullptr);
  EXPECT_NE(error.find("no display available"), std::string::npos) << error;
  params.windowed = false;
  error.clear();
  auto headless = RenderContext::create(params, error);
  EXPECT_NE(headless, nullptr) << error;
  // A variable that was unset must be removed again, since setting it to an empty string is a
  // different state.
  if (previous != nullptr) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
}

}  // namespace
}  // namespace qb::platform
