// The tower drawn: the ball, the rod and the rings in front of and behind one another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "games/helix_jump/HelixTower.h"
#include "games/helix_jump/HilexJumpPlatform.h"
#include "games/helix_jump/HilexROD.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/MeshRenderer.h"

namespace qb::games::helix_jump {
namespace {

using namespace qb::platform;

// Pure colours, so that what a pixel shows is plain whatever the light does to it.
constexpr Color kRod{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kRing{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kBall{0.0f, 0.0f, 1.0f, 1.0f};

enum class Seen { Rod, Ring, Ball, Nothing };

const char* name(Seen s) {
  switch (s) {
    case Seen::Rod:
      return "the rod";
    case Seen::Ring:
      return "a ring";
    case Seen::Ball:
      return "the ball";
    case Seen::Nothing:
      return "nothing";
  }
  return "?";
}

struct TowerLook : ::testing::Test {
  std::unique_ptr<RenderContext> context;  // outlives the device's renderer
  std::unique_ptr<Device> device;
  TowerShape shape;

  TowerLook() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    std::string error;
    context = RenderContext::create({}, error);
    if (!context) ADD_FAILURE() << error;
    DeviceConfig c;
    c.log_level = "off";
    device = std::make_unique<Device>(c);
    device->add_subsystem<SceneRenderer>(*context);
  }
  ~TowerLook() override { device.reset(); }

  // Draws a 3-platform tower with platform 0's gap `gap_turn` degrees about the axis (0: on the
  // platform's +x) and the ball at `ball`, from a camera at `eye` turned down by `pitch` degrees;
  // returns what shows at the ball's centre.
  Seen draw(float gap_turn, Vec3 ball, Vec3 eye, float pitch) {
    shape.platforms = 3;
    device->scenes().replace(0, "look", [&](Scene& s) {
      GameObject& cam = s.create_object("Main Camera");
      cam.set_tag("MainCamera");
      cam.transform().set_position(eye);
      cam.transform().set_rotation(quat_from_euler_deg({pitch, 0.0f, 0.0f}));
      auto& camera = cam.add_component<Camera>();
      camera.orthographic = false;
      camera.field_of_view = 55.0f;
      camera.background = Color{0.0f, 0.0f, 0.0f, 1.0f};
      ::qb::games::helix_jump::TowerLook look;
      look.rod = make_material(kRod);
      look.platform_a = look.platform_b = look.last = make_material(kRing);
      HilexROD& rod = build_tower(s, shape, look);
      rod.Platforms[0]->transform().set_local_rotation(quat_from_euler_deg({0.0f, gap_turn, 0.0f}));
      GameObject& b = s.create_object("Ball");
      b.transform().set_position(ball);
      b.transform().set_local_scale(Vec3{2.0f * shape.ball_radius});
      auto& r = b.add_component<MeshRenderer>();
      r.mesh = PrimitiveMesh::Sphere;
      r.set_shared_material(make_material(kBall));
    });
    EXPECT_TRUE(device->load_scene_now(0));
    device->run_frame(1.0f / 60.0f);
    const Vec3 p = Camera::main(*device)->world_to_screen_point(ball);
    const Rgba8 c = context->read_pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    if (c.r > 40 && c.r > c.g && c.r > c.b) return Seen::Rod;
    if (c.g > 40 && c.g > c.r && c.g > c.b) return Seen::Ring;
    if (c.b > 40 && c.b > c.r && c.b > c.g) return Seen::Ball;
    return Seen::Nothing;
  }
};

TEST_F(TowerLook, TheBallTheRodAndTheRingsHideWhatIsBehindThem) {
  const float rm = shape.ring_middle();
  // The game's camera, in front of the tower and above the ball; and one straight above the path.
  const Vec3 front{0.0f, 5.0f, -11.5f};
  const Vec3 above{0.0f, 9.0f, -rm};
  struct Case {
    const char* what;
    float gap_turn;  // platform 0's turn: 90 puts its gap on the ball's side (-z), -90 away
    Vec3 ball, eye;
    float pitch;
    Seen seen;
  };
  const Case cases[] = {
      {"the ball in front of the rod", -90.0f, {0.0f, 1.5f, -rm}, front, 20.0f, Seen::Ball},
      {"the ball behind the rod", -90.0f, {0.0f, 1.5f, rm}, front, 20.0f, Seen::Rod},
      {"the ball under the gap, seen through it", 90.0f, {0.0f, -1.8f, -rm}, above, 90.0f, Seen::Ball},
      {"the ball under the solid ring", -90.0f, {0.0f, -1.8f, -rm}, above, 90.0f, Seen::Ring},
      {"the ball on the ring", -90.0f, {0.0f, 0.5f, -rm}, above, 90.0f, Seen::Ball},
  };
  for (const Case& c : cases) {
    const Seen seen = draw(c.gap_turn, c.ball, c.eye, c.pitch);
    EXPECT_EQ(seen, c.seen) << c.what << ": shows " << name(seen) << ", not " << name(c.seen);
  }
}

}  // namespace
}  // namespace qb::games::helix_jump
