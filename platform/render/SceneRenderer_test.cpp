/*
 * Draws small scenes through a device and a SceneRenderer into an off-screen canvas, then reads
 * pixels back and compares them with colours worked out from the scene. The usual path runs from
 * DrawRig through build(), which adds the renderer, loads scene 0 and draws a first frame, to
 * at(), which samples the result. State changed after that shows up only once frame() has run
 * again, so a change, a frame and a sample always come in that order. Expected positions come
 * either from the 720 x 1280 portrait canvas directly or from the camera's own
 * world_to_screen_point, which lets the same check serve both projections. Where several shapes
 * cross, a small ray caster written here gives an answer independent of the renderer.
 */
#include "platform/render/SceneRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ads/AdService.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/render/ColorBytes.h"
#include "platform/render/OverlayRenderer.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RgbaImage.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/SpriteRenderer.h"
#include "platform/render/model/TextMesh.h"
#include "platform/share/ShareService.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiSystem.h"

namespace qb::platform {
namespace {

constexpr Color kBackground = Color::rgba8(10, 20, 30);

// A headless canvas drawn by a device with the UI, ads and share services, one frame at a time.
struct DrawRig {
  std::unique_ptr<RenderContext> context;  // declared first: outlives the device's renderer
  // The lambda is called on the spot so that the config is finished inside the member initialiser.
  // Members initialise in declaration order, so the device must stay above the subsystem
  // references below, which are bound to objects it creates.
  Device device{[] {
    DeviceConfig c;
    c.log_level = "off";
    return c;
  }()};
  Input& input = device.add_subsystem<Input>();
  UiSystem& ui = device.add_subsystem<UiSystem>(device);
  AdService& ads = device.add_subsystem<AdService>(device.log(), "");
  ShareService& share = device.add_subsystem<ShareService>(device.log());

  // The ASSERT macros return from the function and cannot be used in a constructor, so a context
  // that fails to open is recorded with ADD_FAILURE and its error text.
  DrawRig() {
    std::string error;
    context = RenderContext::create({}, error);
    if (!context) ADD_FAILURE() << error;
  }
  // Builds the scene with a camera at (0, 0, -10) looking along +Z, then draws a frame.
  Camera& build(const std::function<void(Scene&)>& fn, bool orthographic = true) {
    // The renderer joins the device here, after the input, UI, ads and share services and once the
    // context exists. The scene builder captures fn and orthographic by reference, so scene 0 may
    // be loaded only while this call is still running.
    renderer = &device.add_subsystem<SceneRenderer>(*context);
    device.scenes().add(0, "draw", [&](Scene& s) {
      GameObject& cam = s.create_object("Main Camera");
      cam.set_tag("MainCamera");
      cam.transform().set_position({0, 0, -10});
      auto& c = cam.add_component<Camera>();
      c.orthographic = orthographic;
      // This is half the height of the view in world units: 1280 / (2 * 6.4) = 100 pixels per
      // unit. World x = 1.5 therefore falls on pixel 360 + 150 = 510, and since screen y grows
      // downwards, world y = 2 falls on 640 - 200 = 440.
      c.orthographic_size = 6.4f;  // 100 screen units per world unit
      c.background = kBackground;
      fn(s);
    });
    device.load_scene_now(0);
    frame();
    return *Camera::main(device);
  }
  void frame(float dt = 1.0f / 60.0f) { device.run_frame(dt); }
  // Coordinates are cut to whole pixels, not rounded, so 102.9 reads pixel 102. The pixel comes
  // from the last frame drawn.
  Rgba8 at(Vec2 p) { return context->read_pixel(static_cast<int>(p.x), static_cast<int>(p.y)); }
  GameObject& find(const char* name) { return *device.scene()->find(name); }
  // Null until build() has run; a test that does without build() has to get the renderer from the
  // device.
  SceneRenderer* renderer = nullptr;
};

// Sum of the three channel differences, from 0 to 765, with alpha left out. The bytes are promoted
// to int before the subtraction, so a negative difference is not wrapped.
int distance(Rgba8 a, Rgba8 b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}
// Runs from 0 to 765. The background gives 10 + 20 + 30 = 60, so the limit of 500 used for white
// text leaves out the background and the fainter edge pixels of the glyphs.
int brightness(Rgba8 c) {
  return c.r + c.g + c.b;
}

// The limit of 6 allows about 2 per channel for rounding and blending. The macro ends in an open
// stream, so callers can append their own text with <<. A failing check evaluates actual again for
// the message, so pass an expression without side effects.
#define EXPECT_COLOR_NEAR(actual, expected) \
  EXPECT_LE(distance(actual, expected), 6)  \
      << "rgb " << int((actual).r) << "," << int((actual).g) << "," << int((actual).b)

TEST(SceneRenderer, PanelsFillTheirRectWithBorderAndShadow) {
  DrawRig rig;
  rig.build([](Scene& s) {
    Canvas& root = ui::canvas(s, "Canvas");
    Panel& p =
        ui::panel(root, "Card", Placement::at(Anchor::TopLeft, {300, 200}, {100, 100}), Theme::surface, 20);
    p.border_color = Theme::accent;
    p.border_width = 6;
    // The card covers x 100..400 and y 100..300. Moved down by 20, its shadow covers y 120..320,
    // so only the strip from 300 to 320 shows it uncovered, and y = 310 lies in that strip.
    p.shadow = Shadow{{0, 20}, 0, Color{0, 0, 0, 1}};
  });
  EXPECT_COLOR_NEAR(rig.at({250, 200}), to_rgba8(Theme::surface));  // inside
  EXPECT_COLOR_NEAR(rig.at({250, 102}), to_rgba8(Theme::accent));   // on the border
  EXPECT_COLOR_NEAR(rig.at({250, 310}), (Rgba8{0, 0, 0, 255}));     // the shadow below
  // The corner arc of radius 20 is centred on (120, 120). The middle of this pixel is 18.5 away on
  // both axes, about 26 in all, so it lies outside the arc although it is inside the rectangle.
  EXPECT_COLOR_NEAR(rig.at({101, 101}), to_rgba8(kBackground));     // cut off by the corner
  EXPECT_COLOR_NEAR(rig.at({450, 200}), to_rgba8(kBackground));     // outside
}

TEST(SceneRenderer, TextsAppearWhereTheirRectAndAlignmentPutThem) {
  DrawRig rig;
  Text* text = nullptr;
  rig.build([&](Scene& s) {
    Canvas& root = ui::canvas(s, "Canvas");
    text = &ui::text(root, "Label", Placement::at(Anchor::TopLeft, {600, 100}, {60, 400}), "Hello there", 48,
                     Color{1, 1, 1, 1}, HAlign::Left);
  });
  // Counts near-white samples in steps of 2 pixels over the rows of the label, y 400..500. The
  // label spans x 60..660, so 60..260 and 460..660 are its outer thirds.
  auto bright_pixels = [&](float x0, float x1) {
    int n = 0;
    for (float y = 400; y < 500; y += 2) {
      for (float x = x0; x < x1; x += 2) n += brightness(rig.at({x, y})) > 500 ? 1 : 0;
    }
    return n;
  };
  EXPECT_GT(bright_pixels(60, 360), 100);  // left aligned: the left half has the text
  EXPECT_EQ(bright_pixels(460, 660), 0);
  // Only the field changes, with no call to rebuild anything, so the next frame has to lay the
  // text out again from the current values.
  text->h_align = HAlign::Right;
  rig.frame();
  EXPECT_EQ(bright_pixels(60, 260), 0);
  EXPECT_GT(bright_pixels(460, 660), 100);
  text->text = "";
  rig.frame();
  EXPECT_EQ(bright_pixels(60, 660), 0);
}

// A one-line text cut to fit (a nickname) shrinks with a card drawn smaller, as other texts do.
TEST(SceneRenderer, ACutToFitTextScalesWithItsCard) {
  DrawRig rig;
  GameObject* holder = nullptr;
  rig.build([&](Scene& s) {
    Canvas& root = ui::canvas(s, "Canvas");
    holder = &ui::element(root, "Card", Placement::at(Anchor::TopLeft, {600, 100}, {60, 400}));
    Text& t = ui::fitted_text(*holder, "Name", Placement::fill(), "Hello there", 48, Color{1, 1, 1, 1}, 12);
    t.h_align = HAlign::Left;
    t.v_align = VAlign::Top;
    t.wrap = false;
    t.ellipsis = true;
  });
  // Returns the distance between the highest and lowest bright rows. The scan starts 10 rows above
  // the card and ends 20 below it. With no bright pixel at all the result is about minus 1e9,
  // which the ASSERT below catches.
  auto ink_height = [&] {
    float top = 1e9f, bottom = -1.0f;
    for (float y = 390; y < 520; y += 1) {
      for (float x = 60; x < 660; x += 2) {
        if (brightness(rig.at({x, y})) > 500) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    return bottom - top;
  };
  const float full = ink_height();
  // An ASSERT, because the last check is relative to this value and would mean nothing if no text
  // had been drawn.
  ASSERT_GT(full, 20.0f);
  // Scales the card and not the text, so the text has to pick up the factor from its parent. A
  // full height of 36, for example, must come out between 14 and 22.
  holder->transform().set_local_scale({0.5f, 0.5f, 1.0f});
  rig.frame();
  EXPECT_NEAR(ink_height(), full * 0.5f, 4.0f);
}

TEST(SceneRenderer, ButtonsLookPressedWhileHeldAndGreyWhenDisabled) {
  DrawRig rig;
  rig.build([](Scene& s) {
    Canvas& root = ui::canvas(s, "Canvas");
    ui::button(root, "Go", Placement::at(Anchor::TopLeft, {300, 100}, {100, 100}), "");
    Button& off = ui::button(root, "Off", Placement::at(Anchor::TopLeft, {300, 100}, {100, 300}), "");
    off.interactable = false;
  });
  const Vec2 go{250, 150};
  EXPECT_COLOR_NEAR(rig.at(go), to_rgba8(Theme::primary));
  EXPECT_COLOR_NEAR(rig.at({250, 350}), to_rgba8(Theme::disabled));
  // Pointer events are fed in between frames and the frame that follows turns them into a look, so
  // both the press and the release need a frame() before the pixel is read.
  rig.input.pointer_down(go);
  rig.frame();
  EXPECT_COLOR_NEAR(rig.at(go), to_rgba8(Theme::primary_pressed));
  EXPECT_COLOR_NEAR(rig.at({102, 102}), to_rgba8(kBackground));  // shrunk a little while held
  rig.input.pointer_up(go);
  rig.frame();
  EXPECT_COLOR_NEAR(rig.at(go), to_rgba8(Theme::primary));
}

// The same scene is drawn with both projections. Sorting order must beat depth: Under stands
// nearer the camera than Over, yet Over covers it because its order is higher.
TEST(SceneRenderer, SpritesLandWhereTheCameraMapsThemInOrder) {
  for (const bool orthographic : {true, false}) {
    DrawRig rig;
    Camera& camera = rig.build(
        [](Scene& s) {
          auto add = [&](const char* name, Vec3 at, Color color, int order) {
            GameObject& o = s.create_object(name);
            o.transform().set_position(at);
            auto& r = o.add_component<SpriteRenderer>();
            r.sprite = "square";
            r.color = color;
            r.sorting_order = order;
          };
          add("Back", {1.5f, -2.0f, 0.0f}, Color{1, 0, 0, 1}, 0);
          // Nearer the camera but in a lower order: drawn underneath.
          add("Under", {-1.0f, 1.0f, -1.0f}, Color{0, 0, 1, 1}, -1);
          add("Over", {-1.2f, 1.0f, 0.0f}, Color{0, 1, 0, 1}, 0);
        },
        orthographic);
    const Vec3 red = camera.world_to_screen_point({1.5f, -2.0f, 0.0f});
    EXPECT_COLOR_NEAR(rig.at({red.x, red.y}), (Rgba8{255, 0, 0, 255})) << orthographic;
    if (orthographic) {
      EXPECT_NEAR(red.x, 510.0f, 0.5f);
    }
    // Under spans x -1.5 to -0.5 and Over spans -1.7 to -0.7, so x = -1.1 lies in both of them.
    const Vec3 overlap = camera.world_to_screen_point({-1.1f, 1.0f, 0.0f});
    EXPECT_COLOR_NEAR(rig.at({overlap.x, overlap.y}), (Rgba8{0, 255, 0, 255}));
    // The depth of Under, z = -1, has to be used here. In perspective the ray through this point
    // reaches z = 0 at x = -0.6 * 10 / 9 = -0.667, just past the right edge of Over at -0.7, so
    // moving the sample further left could hit Over instead.
    const Vec3 only_under = camera.world_to_screen_point({-0.6f, 1.0f, -1.0f});
    EXPECT_COLOR_NEAR(rig.at({only_under.x, only_under.y}), (Rgba8{0, 0, 255, 255}));
    rig.find("Back").get_component<SpriteRenderer>()->set_enabled(false);
    rig.frame();
    EXPECT_COLOR_NEAR(rig.at({red.x, red.y}), to_rgba8(kBackground));
  }
}

TEST(SceneRenderer, CubesShowTheirFacesInDifferentBrightness) {
  DrawRig rig;
  Camera& camera = rig.build(
      [](Scene& s) {
        GameObject& o = s.create_object("Cube");
        o.transform().set_position({0, 0, 0});
        // Turned about two axes so that three faces point at the camera; a cube seen straight on
        // would show just one.
        o.transform().set_euler_angles({-30, 40, 0});
        o.transform().set_local_scale(Vec3{3.0f});
        o.add_component<MeshRenderer>().color = Color{0.8f, 0.8f, 0.8f, 1};
      },
      false);
  const Transform& t = rig.find("Cube").transform();
  // The centres of the three faces turned towards the camera.
  std::vector<Rgba8> seen;
  for (const Vec3 n :
       {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, -1, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}}) {
    const Vec3 centre = t.transform_point(n * 0.5f);
    // From the middle of the cube to the middle of a face is the outward direction of that face. A
    // dot product of zero or less with the direction to the camera means the face is edge-on or
    // turned away, so it is skipped.
    if (glm::dot(centre - t.position(), camera.transform().position() - centre) <= 0.0f) continue;
    const Vec3 p = camera.world_to_screen_point(centre);
    seen.push_back(rig.at({p.x, p.y}));
  }
  // An ASSERT, since the loop below reads seen[0] to seen[2].
  ASSERT_EQ(seen.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GT(distance(seen[i], to_rgba8(kBackground)), 60) << i;  // every face is the cube's
    // The modulo closes the circle, comparing faces 0 with 1, 1 with 2 and 2 with 0, so no two
    // faces may share a brightness.
    EXPECT_GT(std::abs(brightness(seen[i]) - brightness(seen[(i + 1) % 3])), 20) << i;
  }
}

TEST(SceneRenderer, ASharedMaterialColoursEveryMeshUsingItAndACopyOnlyItsOwner) {
  DrawRig rig;
  const MaterialPtr blocks = make_material(Color{1, 0, 0, 1});
  Camera& camera = rig.build([&](Scene& s) {
    for (const float x : {-2.0f, 0.0f, 2.0f}) {
      GameObject& o = s.create_object(x < 0 ? "Left" : x > 0 ? "Right" : "Middle");
      o.transform().set_position({x, 0, 0});
      auto& r = o.add_component<MeshRenderer>();
      // Without lighting the pixel is the plain material colour, which is what allows exact
      // expected values here.
      r.lit = false;
      r.set_shared_material(blocks);
    }
  });
  auto seen = [&](float x) {
    const Vec3 p = camera.world_to_screen_point({x, 0, 0});
    return rig.at({p.x, p.y});
  };
  for (const float x : {-2.0f, 0.0f, 2.0f}) EXPECT_COLOR_NEAR(seen(x), (Rgba8{255, 0, 0, 255}));
  // The shared material turns green first and Right takes its own copy afterwards. If material()
  // handed out the shared object, the blue written next would also show up on Middle.
  blocks->color = Color{0, 1, 0, 1};
  rig.find("Right").get_component<MeshRenderer>()->material().color = Color{0, 0, 1, 1};
  rig.find("Left").get_component<MeshRenderer>()->color = Color{1, 1, 1, 0.5f};  // own tint: half see-through
  rig.frame();
  EXPECT_COLOR_NEAR(seen(0.0f), (Rgba8{0, 255, 0, 255}));
  EXPECT_COLOR_NEAR(seen(2.0f), (Rgba8{0, 0, 255, 255}));
  // Left multiplies the green material by white at half alpha, so the pixel is the average of
  // green and the background (10, 20, 30). With the added 1 for rounding that gives (5, 138, 15).
  const Rgba8 back = to_rgba8(kBackground);
  EXPECT_COLOR_NEAR(seen(-2.0f), (Rgba8{static_cast<std::uint8_t>((back.r + 1) / 2),
                                        static_cast<std::uint8_t>((back.g + 255 + 1) / 2),
                                        static_cast<std::uint8_t>((back.b + 1) / 2), 255}));
}

TEST(SceneRenderer, ASpritesMaterialTilesAndScrollsItsPicture) {
  DrawRig rig;
  Material* sky = nullptr;
  rig.build([&](Scene& s) {
    GameObject& o = s.create_object("Sky");
    auto& r = o.add_component<SpriteRenderer>();
    r.size = {4.0f, 2.0f};  // 400 x 200 units around the centre of the screen
    sky = &r.material();
    // Names a picture that is defined only after build(), because the atlas belongs to the
    // renderer build() creates. The frames sampled below are drawn after the definition.
    sky->texture = "halves";
  });
  // Red on the left half, blue on the right; the top quarter is white, to tell up from down.
  rig.renderer->sprites().define("halves", 1.0f, [](int w, int h, Rgba8) {
    RgbaImage image(w, h);
    image.fill([&](int x, int y) {
      return y < h / 4 ? Rgba8::white() : x < w / 2 ? Rgba8{255, 0, 0, 255} : Rgba8{0, 0, 255, 255};
    });
    return image;
  });
  constexpr Rgba8 kR{255, 0, 0, 255}, kB{0, 0, 255, 255}, kW{255, 255, 255, 255};
  // Sample the middle of each eighth across, just below the middle of the sprite's height.
  auto row = [&](float y) {
    std::vector<Rgba8> out;
    // The sprite covers x 160..560, so an eighth is 50 pixels wide and the first middle is at 160
    // + 25 = 185.
    for (int i = 0; i < 8; ++i) out.push_back(rig.at({160.0f + 25.0f + 50.0f * static_cast<float>(i), y}));
    return out;
  };
  struct Case {
    Vec2 scale, offset;
    std::vector<Rgba8> expected;  // eighths at y = 660 (lower half of the sprite)
  };
  // The middle of eighth i is u = (i + 0.5) / 8, and the picture is read at the fraction of u *
  // scale + offset. With scale 2 and offset 0.25, eighth 1 gives 0.1875 * 2 + 0.25 = 0.625, which
  // is blue. Vertically v counts from the bottom: y = 660 is 0.4 up the sprite, and an offset of
  // 0.5 moves that to 0.9, inside the white top quarter.
  const std::vector<Case> cases{
      {{1, 1}, {0, 0}, {kR, kR, kR, kR, kB, kB, kB, kB}},
      {{2, 1}, {0, 0}, {kR, kR, kB, kB, kR, kR, kB, kB}},
      {{2, 1}, {0.25f, 0}, {kR, kB, kB, kR, kR, kB, kB, kR}},  // shifted by a quarter picture
      {{1, 1}, {-0.5f, 0}, {kB, kB, kB, kB, kR, kR, kR, kR}},
      {{1, 1}, {0, 0.5f}, {kW, kW, kW, kW, kW, kW, kW, kW}},  // the white top scrolled down
  };
  for (const Case& c : cases) {
    sky->texture_scale = c.scale;
    sky->texture_offset = c.offset;
    rig.frame();
    const std::vector<Rgba8> got = row(660.0f);
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_COLOR_NEAR(got[i], c.expected[i])
          << "scale " << c.scale.x << " offset " << c.offset.x << "," << c.offset.y << " eighth " << i;
    }
  }
}

TEST(SceneRenderer, CustomMeshesDrawTheGamesOwnShapes) {
  DrawRig rig;
  Camera& camera = rig.build([&](Scene& s) {
    GameObject& o = s.create_object("Platform");
    o.transform().set_euler_angles({-90, 0, 0});  // the ring's axis towards the camera
    auto& r = o.add_component<MeshRenderer>();
    r.set_mesh(Mesh3D::ring_sector(1.0f, 2.0f, 0.5f, 0.0f, 270.0f));
    r.lit = false;
    r.color = Color{1, 1, 0, 1};
  });
  auto seen = [&](Vec3 world) {
    const Vec3 p = camera.world_to_screen_point(world);
    return rig.at({p.x, p.y});
  };
  const Rgba8 yellow{255, 255, 0, 255}, back = to_rgba8(kBackground);
  int on_ring = 0, in_gap = 0;
  // Samples at 5, 15, ... 355 degrees stay 5 degrees clear of both ends of the sector. Of the 36,
  // the 27 from 5 to 265 lie on the ring and the 9 from 275 to 355 in the gap.
  for (int deg = 5; deg < 360; deg += 10) {
    const float a = static_cast<float>(deg) * 3.14159265f / 180.0f;
    const Transform& t = rig.find("Platform").transform();
    // Radius 1.5 is midway between the inner and outer radius. The point is given in the mesh's
    // own space, where angles run from x towards z, and the object's transform carries it into the
    // world.
    const Rgba8 c = seen(t.transform_point({1.5f * std::cos(a), 0.0f, 1.5f * std::sin(a)}));
    if (deg < 270)
      on_ring += distance(c, yellow) <= 6 ? 1 : 0;
    else
      in_gap += distance(c, back) <= 6 ? 1 : 0;
  }
  EXPECT_EQ(on_ring, 27);
  EXPECT_EQ(in_gap, 9);
  EXPECT_COLOR_NEAR(seen({0, 0, 0}), back);  // the hole in the middle
}

// Where a ray enters the shape of a unit primitive (cube or cylinder) placed by `world`: the
// parameter along the ray, or a negative value when it misses.
float ray_enters(const Mat4& world, Vec3 origin, Vec3 direction, bool cylinder) {
  // The ray moves into the space of the unit shape instead of the shape into the world. The
  // direction keeps its transformed length and must not be normalised, so that the parameter found
  // here also holds on the world ray and can be compared between shapes.
  const Mat4 to_local = glm::inverse(world);
  const Vec3 o = Vec3(to_local * Vec4(origin, 1.0f));
  const Vec3 d = Vec3(to_local * Vec4(direction, 0.0f));
  float enter = -1e9f, leave = 1e9f;
  // Narrows the stretch from enter to leave to the part between two parallel planes; once it is
  // empty the ray misses. From z = -10 along +z, a unit cube at the origin gives (-0.5 + 10) / 1 =
  // 9.5 and 10.5, so the ray enters at 9.5.
  auto slab = [&](float o1, float d1, float lo, float hi) {
    // A ray parallel to the planes never crosses them: it is between them all the way or not at
    // all, and a division by a value near zero is avoided.
    if (std::fabs(d1) < 1e-9f) return o1 >= lo && o1 <= hi;
    float t0 = (lo - o1) / d1, t1 = (hi - o1) / d1;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    return enter <= leave;
  };
  if (!slab(o.y, d.y, -0.5f, 0.5f)) return -1.0f;
  if (cylinder) {
    // x^2 + z^2 <= 0.25 along the ray.
    const float a = d.x * d.x + d.z * d.z, b = 2 * (o.x * d.x + o.z * d.z), c = o.x * o.x + o.z * o.z - 0.25f;
    // The ray runs along the axis of the cylinder, so the quadratic has no usable solution. The y
    // range has already been applied, and what remains is whether the ray lies within the radius.
    if (a < 1e-12f) {
      if (c > 0) return -1.0f;
    } else {
      const float disc = b * b - 4 * a * c;
      if (disc < 0) return -1.0f;
      const float r = std::sqrt(disc);
      enter = std::max(enter, (-b - r) / (2 * a));
      leave = std::min(leave, (-b + r) / (2 * a));
    }
  } else if (!slab(o.x, d.x, -0.5f, 0.5f) || !slab(o.z, d.z, -0.5f, 0.5f)) {
    return -1.0f;
  }
  // An entry at zero or below means the shape is behind the origin or the origin is inside it, and
  // both count as a miss.
  return enter <= leave && enter > 0.0f ? enter : -1.0f;
}

TEST(SceneRenderer, ShapesThatCrossOrSitInsideEachOtherHideEachOtherPixelByPixel) {
  struct Shape {
    const char* name;
    PrimitiveMesh mesh;
    Vec3 position, euler, scale;
    Rgba8 color;
  };
  // Two bars crossing in an X seen edge-on, a bar through a box, a bar through a cylinder.
  const std::vector<Shape> shapes{
      {"CrossA", PrimitiveMesh::Cube, {-1.2f, 2.6f, 0}, {0, 35, 0}, {2.6f, 0.7f, 0.7f}, {230, 40, 40, 255}},
      {"CrossB", PrimitiveMesh::Cube, {-1.2f, 2.6f, 0}, {0, -35, 0}, {2.6f, 0.7f, 0.7f}, {40, 60, 230, 255}},
      {"Box", PrimitiveMesh::Cube, {1.5f, 2.2f, 0}, {10, 20, 0}, {1.4f, 1.4f, 1.4f}, {40, 200, 60, 255}},
      {"BoxBar", PrimitiveMesh::Cube, {1.5f, 2.2f, 0}, {30, 40, 0}, {0.4f, 0.4f, 3.2f}, {240, 220, 30, 255}},
      {"Tube", PrimitiveMesh::Cylinder, {0, -2.2f, 0}, {0, 0, 0}, {2.0f, 2.0f, 2.0f}, {230, 230, 230, 255}},
      {"TubeBar", PrimitiveMesh::Cube, {0, -2.2f, 0}, {0, 25, 12}, {3.4f, 0.5f, 0.5f}, {220, 40, 220, 255}},
  };
  // Both creation orders must give the same picture, so a result that depends on which mesh is
  // drawn last fails in one of the two passes.
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "created last to first" : "created first to last");
    DrawRig rig;
    Camera& camera = rig.build(
        [&](Scene& s) {
          for (size_t k = 0; k < shapes.size(); ++k) {
            const Shape& shape = shapes[reversed ? shapes.size() - 1 - k : k];
            GameObject& o = s.create_object(shape.name);
            o.transform().set_position(shape.position);
            o.transform().set_euler_angles(shape.euler);
            o.transform().set_local_scale(shape.scale);
            auto& r = o.add_component<MeshRenderer>();
            r.mesh = shape.mesh;
            r.lit = false;
            r.color = Color::rgba8(shape.color.r, shape.color.g, shape.color.b);
          }
        },
        false);
    // The shape a ray through a screen point meets first, or -1; `gap` is how much farther the
    // next shape along the ray is.
    auto first_hit = [&](Vec2 screen, float& gap) {
      Vec3 origin, direction;
      camera.screen_point_to_ray(screen, origin, direction);
      int best = -1;
      float best_t = 1e9f, second_t = 1e9f;
      for (size_t i = 0; i < shapes.size(); ++i) {
        const Mat4 world = rig.find(shapes[i].name).transform().world_matrix();
        const float t = ray_enters(world, origin, direction, shapes[i].mesh == PrimitiveMesh::Cylinder);
        if (t < 0) continue;
        // Keeps the two smallest parameters. Hits at 12, 9 and 10 leave best_t = 9 and second_t =
        // 10, a gap of 1.
        if (t < best_t) {
          second_t = best_t;
          best_t = t;
          best = static_cast<int>(i);
        } else {
          second_t = std::min(second_t, t);
        }
      }
      // With no hit the gap is set large on purpose, so that background pixels are checked too.
      // With a single hit second_t is still 1e9, which has the same effect.
      gap = best < 0 ? 1e9f : second_t - best_t;
      return best;
    };
    std::vector<int> wins(shapes.size(), 0);
    int checked = 0;
    // The grid has 72 columns and 128 rows, 9216 samples, of which more than 6000 have to pass the
    // filter below for the test to count.
    for (float y = 6; y < 1280; y += 10) {
      for (float x = 6; x < 720; x += 10) {
        float gap = 0;
        const int expected = first_hit({x, y}, gap);
        // Only where the answer is clear: away from outlines, and not where two surfaces nearly
        // touch (the cylinder is drawn with flat sides).
        bool clear = gap > 0.08f;
        for (const Vec2 d : {Vec2{4, 0}, Vec2{-4, 0}, Vec2{0, 4}, Vec2{0, -4}}) {
          float g = 0;
          // All four points 4 pixels away must meet the same shape first. That drops samples next
          // to an outline, where edge smoothing mixes two colours.
          clear = clear && first_hit(Vec2{x, y} + d, g) == expected;
        }
        if (!clear) continue;
        ++checked;
        const Rgba8 want = expected < 0 ? to_rgba8(kBackground) : shapes[static_cast<size_t>(expected)].color;
        const Rgba8 got = rig.at({x, y});
        EXPECT_LE(distance(got, want), 6) << "at " << x << "," << y << " expected "
                                          << (expected < 0 ? "nothing" : shapes[static_cast<size_t>(expected)].name);
        if (expected >= 0) ++wins[static_cast<size_t>(expected)];
      }
    }
    EXPECT_GT(checked, 6000);
    // Without this a shape that is never the nearest one could leave the test passing while
    // nothing about it was checked.
    for (size_t i = 0; i < shapes.size(); ++i) EXPECT_GT(wins[i], 20) << shapes[i].name << " is seen somewhere";
  }
}

TEST(SceneRenderer, AMeshsMaterialPictureTilesAndScrolls) {
  DrawRig rig;
  Material* road = nullptr;
  rig.build([&](Scene& s) {
    GameObject& o = s.create_object("Road");
    o.transform().set_local_scale({4.0f, 2.0f, 1.0f});  // 400 x 200 units around the centre
    auto& r = o.add_component<MeshRenderer>();
    r.mesh = PrimitiveMesh::Quad;
    r.lit = false;
    road = &r.material();
    road->texture = "halves";
  });
  rig.renderer->sprites().define("halves", 1.0f, [](int w, int h, Rgba8) {
    RgbaImage image(w, h);
    image.fill([&](int x, int) { return x < w / 2 ? Rgba8{255, 0, 0, 255} : Rgba8{0, 0, 255, 255}; });
    return image;
  });
  // White leaves the colours of the picture unchanged when the two are multiplied.
  road->color = Color{1, 1, 1, 1};
  constexpr Rgba8 kR{255, 0, 0, 255}, kB{0, 0, 255, 255};
  struct Case {
    Vec2 scale, offset;
    std::vector<Rgba8> expected;  // eighths across
  };
  const std::vector<Case> cases{
      {{1, 1}, {0, 0}, {kR, kR, kR, kR, kB, kB, kB, kB}},
      {{2, 1}, {0, 0}, {kR, kR, kB, kB, kR, kR, kB, kB}},
      {{2, 1}, {0.25f, 0}, {kR, kB, kB, kR, kR, kB, kB, kR}},
  };
  for (const Case& c : cases) {
    road->texture_scale = c.scale;
    road->texture_offset = c.offset;
    rig.frame();
    for (int i = 0; i < 8; ++i) {
      // The quad covers x 160..560, so 185 is the middle of its first eighth and y = 640 is
      // halfway down. The lookup works as in the sprite test above.
      EXPECT_COLOR_NEAR(rig.at({185.0f + 50.0f * static_cast<float>(i), 640.0f}), c.expected[static_cast<size_t>(i)])
          << "scale " << c.scale.x << " offset " << c.offset.x << " eighth " << i;
    }
  }
}

TEST(SceneRenderer, TextMeshesStandInTheWorld) {
  DrawRig rig;
  Camera& camera = rig.build([](Scene& s) {
    GameObject& o = s.create_object("Label");
    o.transform().set_position({-2, 2, 0});
    auto& t = o.add_component<TextMesh>();
    t.text = "MMMM";
    t.character_size = 1.0f;
    t.anchor = TextAnchor::UpperLeft;
  });
  // With the anchor at the upper left, the text must grow right and down from this pixel, (160,
  // 440).
  const Vec3 corner = camera.world_to_screen_point({-2, 2, 0});
  int bright = 0;
  // 25 rows of 75 samples, 1875 in all, of which more than 100 must be bright.
  for (float y = corner.y; y < corner.y + 100; y += 4) {
    for (float x = corner.x; x < corner.x + 300; x += 4) bright += brightness(rig.at({x, y})) > 500 ? 1 : 0;
  }
  EXPECT_GT(bright, 100);
  EXPECT_COLOR_NEAR(rig.at({corner.x - 20, corner.y + 50}),
                    to_rgba8(kBackground));  // nothing left of its anchor
}

TEST(SceneRenderer, TheBannerFillsTheBottomWhileShown) {
  DrawRig rig;
  rig.build([](Scene&) {});
  // The height comes from the same function the service offers, so the sample points follow if the
  // banner's size rule changes.
  const float h = AdService::banner_height(720, 1280);
  const Vec2 inside{360, 1280 - h * 0.5f};
  EXPECT_COLOR_NEAR(rig.at(inside), to_rgba8(kBackground));
  rig.ads.initialize();
  rig.ads.show_banner();
  rig.frame();
  EXPECT_GT(distance(rig.at(inside), to_rgba8(kBackground)), 20);
  EXPECT_COLOR_NEAR(rig.at({360, 1280 - h - 4}), to_rgba8(kBackground));  // only the banner's height
  rig.ads.hide_banner();
  rig.frame();
  EXPECT_COLOR_NEAR(rig.at(inside), to_rgba8(kBackground));
}

TEST(SceneRenderer, AShareShowsANoticeForTwoSeconds) {
  DrawRig rig;
  // This test does not call build(), so the renderer has not been added yet and the lookup falls
  // through to add_subsystem.
  const SceneRenderer& renderer = rig.device.subsystem<SceneRenderer>()
                                      ? *rig.device.subsystem<SceneRenderer>()
                                      : rig.device.add_subsystem<SceneRenderer>(*rig.context);
  rig.device.scenes().add(0, "empty", [](Scene&) {});
  rig.device.load_scene_now(0);
  rig.share.set_notice("Code copied to the clipboard");
  rig.share.share_text({"s", "QB7K2M", "t"});
  rig.frame();
  EXPECT_EQ(renderer.overlay().notice(), "Code copied to the clipboard");
  int seen = 0;
  // Counts frames of 0.05 s until the notice is gone; a duration of 2 s gives about 40. The limit
  // of 200 frames stops the loop if the notice never clears.
  for (int i = 0; i < 200 && !renderer.overlay().notice().empty(); ++i, ++seen) rig.frame(0.05f);
  EXPECT_NEAR(seen * 0.05, OverlayRenderer::kNoticeSeconds, 0.1);
}

TEST(SceneRenderer, LandscapeScenesUseTheLandscapeCanvas) {
  DrawRig rig;
  // The scene asks for landscape while it is being built, and the canvas must have swapped its
  // sides once the frames have been drawn.
  rig.build([](Scene& s) { s.device().set_orientation(Orientation::Landscape); });
  rig.frame();
  EXPECT_EQ(rig.context->size(), (glm::ivec2{1280, 720}));
}

TEST(SceneRenderer, TheFocusedFieldShowsABlinkingCaret) {
  DrawRig rig;
  InputField* field = nullptr;
  rig.build([&](Scene& s) {
    Canvas& root = ui::canvas(s, "Canvas");
    field = &ui::input(root, "Name", Placement::at(Anchor::TopLeft, {400, 96}, {100, 100}), "");
  });
  // The field covers y 100..196, so 148 is its middle row, and the added 1 puts the sample inside
  // the caret instead of on its edge.
  const Vec2 caret{100 + Theme::space_m + 1, 148};  // the start of the empty field's text box
  const Rgba8 plain = rig.at(caret);
  field->focus();
  rig.frame();
  EXPECT_COLOR_NEAR(rig.at(caret), to_rgba8(Theme::text));
  // About 0.62 s after the focus the caret must be hidden, and four more frames, at about 1.02 s,
  // must bring it back. Changing the blink period means choosing these counts again.
  for (int i = 0; i < 6; ++i) rig.frame(0.1f);  // into the off part of the blink
  EXPECT_COLOR_NEAR(rig.at(caret), plain);
  for (int i = 0; i < 4; ++i) rig.frame(0.1f);  // on again
  EXPECT_COLOR_NEAR(rig.at(caret), to_rgba8(Theme::text));
  field->end_edit();
  rig.frame();
  EXPECT_COLOR_NEAR(rig.at(caret), plain);
}

}  // namespace
}  // namespace qb::platform
