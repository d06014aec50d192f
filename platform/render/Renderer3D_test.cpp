/*
 * Draws small scenes on a headless canvas and checks them through single pixels, whole frames and
 * the counts of the last flush. The path is the same throughout: set a camera (or matrices), queue
 * meshes or text, call flush_3d(), then read. The order matters, since triangles are projected
 * with the camera and viewport in force when they are queued, and nothing can be seen on the
 * canvas before the flush. The fixture supplies the context and a shared cube; positions are
 * canvas units, with (360, 640) the centre of the 720 x 1280 canvas.
 */
#include "platform/render/Renderer3D.h"

#include "platform/render/model/Mesh3D.h"
#include "platform/render/RenderTestFixture.h"
#include "platform/render/TextRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace qb::platform {
namespace {

// Lighting scales the channels together, so grey keeps r == g, and red and blue keep their
// dominant channel at any brightness. The tests compare channels instead of exact lit values.
constexpr Rgba8 kGrey{200, 200, 200, 255};
constexpr Rgba8 kRed{230, 40, 40, 255};
constexpr Rgba8 kBlue{40, 60, 230, 255};

// The scale acts first, about the mesh's own origin, so `p` is the final centre and is not scaled
// itself.
glm::mat4 at(glm::vec3 p, float scale = 1.0f) {
  return glm::scale(glm::translate(glm::mat4(1.0f), p), glm::vec3(scale));
}

class Renderer3DTest : public HeadlessTest {
 protected:
  Renderer3D& r3d() { return ctx().renderer3d(); }
  // Reads the pixel where a world point lands. It does not test visibility: if something nearer
  // covers the point, that colour comes back. A point that cannot be projected fails the test but
  // does not stop it, and gives opaque white.
  Rgba8 at_world(const Camera3D& cam, glm::vec3 world) {
    const auto s = cam.world_to_screen(world, r3d().viewport());
    EXPECT_TRUE(s.has_value());
    return s ? pixel(static_cast<int>(s->position.x), static_cast<int>(s->position.y)) : Rgba8{};
  }
  const Mesh3D cube_ = Mesh3D::cube();
};

TEST_F(Renderer3DTest, ACubeSeenAtAnAngleShowsThreeDifferentlyLitFaces) {
  Camera3D cam;
  cam.position = {3.0f, 2.5f, -4.0f};
  cam.look_at({0, 0, 0});
  r3d().set_camera(cam);
  r3d().draw_mesh(cube_, glm::mat4(1.0f), kGrey);
  r3d().flush_3d();
  // Centres of the +X, +Y and -Z faces, the three turned towards this camera. With the default
  // light n.l is 0.36, 0.8 and -0.48, which gives brightness of about 0.61, 0.86 and 0.33, so grey
  // 200 becomes roughly 123, 173 and 66.
  const Rgba8 faces[3] = {at_world(cam, {0.5f, 0, 0}), at_world(cam, {0, 0.5f, 0}),
                          at_world(cam, {0, 0, -0.5f})};
  for (const Rgba8& f : faces) {
    EXPECT_FALSE(near_color(f, kBackground, 0));
    EXPECT_EQ(f.r, f.g);  // a grey cube stays grey: only brightness changes
  }
  // The channels are promoted to int before subtracting, so a negative difference does not wrap.
  EXPECT_GT(std::abs(faces[0].r - faces[1].r), 8);
  EXPECT_GT(std::abs(faces[1].r - faces[2].r), 8);
  EXPECT_GT(std::abs(faces[0].r - faces[2].r), 8);
  EXPECT_EQ(r3d().last_stats().triangles_out, 6u);  // three faces, two triangles each
  EXPECT_EQ(r3d().last_stats().culled, 6u);
}

TEST_F(Renderer3DTest, NearObjectsCoverFarOnesWhateverTheDrawOrder) {
  Camera3D cam;
  cam.position = {0.0f, 0.0f, -10.0f};
  for (bool near_first : {true, false}) {
    // Clears the canvas between the two passes; otherwise the second could pass on pixels left by
    // the first.
    ctx().begin_frame(kBackground);
    r3d().set_camera(cam);
    const glm::mat4 near = at({0, 0, -3}), far = at({0, 0, 3}, 2.0f);
    if (near_first) {
      r3d().draw_mesh(cube_, near, kRed);
      r3d().draw_mesh(cube_, far, kBlue);
    } else {
      r3d().draw_mesh(cube_, far, kBlue);
      r3d().draw_mesh(cube_, near, kRed);
    }
    r3d().flush_3d();
    const Rgba8 centre = pixel(360, 640);
    EXPECT_GT(centre.r, centre.b) << (near_first ? "near drawn first" : "far drawn first");
    // The far cube is bigger: its rim shows around the near one.
    const Rgba8 rim = at_world(cam, {1.9f, 0.0f, 2.0f});
    EXPECT_GT(rim.b, rim.r);
  }
}

TEST_F(Renderer3DTest, GeometryCrossingTheNearPlaneIsClippedNotDropped) {
  // A floor reaching far behind the camera and a cube right beside it, both crossing the near
  // plane, and a triangle with a corner exactly at the eye (w = 0 after projection).
  Camera3D cam;
  cam.position = {0.0f, 1.0f, 0.0f};
  cam.rotation = glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0));
  cam.near_plane = 0.05f;
  r3d().set_camera(cam);
  // Without culling, the floor and the spike are drawn whatever their winding, so only clipping
  // can remove parts of them.
  MeshDraw two_sided;
  two_sided.color = kGrey;
  two_sided.cull_back = false;
  const glm::mat4 floor =
      glm::scale(glm::rotate(glm::mat4(1), glm::radians(-90.0f), {1, 0, 0}), {400, 400, 1});
  r3d().draw_mesh(Mesh3D::quad(), floor, two_sided);
  // The cube spans x 0.1 to 1.1 and z -0.3 to 0.7, so its left side passes 0.1 units from the eye
  // and continues behind it.
  r3d().draw_mesh(cube_, at({0.6f, 1.0f, 0.2f}), kRed);
  Mesh3D spike;
  // The corner at the eye has to be cut off before the perspective divide, which would otherwise
  // divide by zero.
  spike.positions = {cam.position, {1, 0, 5}, {-1, 0, 5}};
  spike.indices = {0, 1, 2};
  r3d().draw_mesh(spike, glm::mat4(1.0f), two_sided);
  r3d().flush_3d();
  const Render3DStats& stats = r3d().last_stats();
  EXPECT_GE(stats.clipped, 3u);
  EXPECT_GT(stats.triangles_out, 4u);
  // The floor fills the lower part of the view down to the bottom edge; the sky stays empty.
  EXPECT_FALSE(near_color(pixel(360, 1270), kBackground, 0));
  EXPECT_FALSE(near_color(pixel(20, 1270), kBackground, 0));
  EXPECT_TRUE(near_color(pixel(20, 10), kBackground, 0));
  const Rgba8 beside = pixel(700, 640);  // the cube beside the camera covers the right side
  // The grey floor has r == g, so the margin of 30 rules it out. The cube's -X face has a
  // brightness of about 0.35, giving roughly 81 red against 14 green.
  EXPECT_GT(beside.r, beside.g + 30);
}

TEST_F(Renderer3DTest, OrthographicSizeIsHalfTheViewHeight) {
  Camera3D cam;
  cam.projection = CameraProjection::Orthographic;
  cam.ortho_size = 2.0f;  // 1280 units tall = 4 world units: 320 units per world unit
  cam.position = {0, 0, -5};
  r3d().set_camera(cam);
  r3d().draw_mesh(cube_, glm::mat4(1.0f), kRed);
  r3d().flush_3d();
  // Half the cube is 0.5 world units, or 160 canvas units, so its edge must fall between 155 and
  // 165 from the centre, both across and down.
  EXPECT_FALSE(near_color(pixel(360 - 155, 640), kBackground, 0));
  EXPECT_TRUE(near_color(pixel(360 - 165, 640), kBackground, 0));
  EXPECT_FALSE(near_color(pixel(360, 640 + 155), kBackground, 0));
  EXPECT_TRUE(near_color(pixel(360, 640 + 165), kBackground, 0));
  EXPECT_EQ(r3d().last_stats().triangles_out, 2u);  // only the face towards the camera
}

TEST_F(Renderer3DTest, ManyOpaqueMeshesGoOutInOneBatch) {
  Camera3D cam;
  cam.position = {0, 6, -14};
  cam.look_at({0, 0, 0});
  r3d().set_camera(cam);
  for (int i = 0; i < 100; ++i) {
    // A 10 x 10 grid, one unit apart and centred on the origin. Each cube has its own red value (0
    // to 198, which fits a byte), so the single batch cannot depend on a shared colour.
    r3d().draw_mesh(cube_,
                    at({static_cast<float>(i % 10) - 4.5f, 0, static_cast<float>(i / 10) - 4.5f}, 0.6f),
                    Rgba8{static_cast<std::uint8_t>(i * 2), 120, 200, 255});
  }
  // Culling happens at queue time, so this counts the surviving triangles out of the 1200
  // submitted.
  EXPECT_GT(r3d().queued_triangles(), 200u);
  r3d().flush_3d();
  EXPECT_EQ(r3d().queued_triangles(), 0u);
  EXPECT_EQ(r3d().last_stats().batches, 1u);
}

TEST_F(Renderer3DTest, TranslucentMeshesBlendOverWhatIsBehind) {
  Camera3D cam;
  cam.position = {0, 0, -5};
  r3d().set_camera(cam);
  MeshDraw glass;
  glass.color = Rgba8{255, 255, 255, 128};
  glass.lit = false;
  MeshDraw back;
  back.color = kBlue;
  back.lit = false;
  back.cull_back = false;  // the quad faces +Z, away from the camera
  // The glass is queued before the quad it must blend over, so the result is right only if blended
  // triangles wait for the opaque ones. Its back faces are culled, so it tints the pixel just
  // once.
  r3d().draw_mesh(cube_, at({0, 0, -1}), glass);
  r3d().draw_mesh(Mesh3D::quad(), at({0, 0, 1}, 4.0f), back);
  r3d().flush_3d();
  // White at 128/255 over the blue: 255 * 0.502 + 40 * 0.498 = 148 for red, and likewise 158 and
  // 243.
  EXPECT_TRUE(near_color(pixel(360, 640), {148, 158, 243, 255}, 3));
  EXPECT_TRUE(near_color(pixel(360, 300), kBlue, 0));  // the quad alone, unlit
}

TEST_F(Renderer3DTest, TextOnAQuadFacesTheCamera) {
  Camera3D cam;
  cam.position = {0, 0, -4};
  r3d().set_camera(cam);
  r3d().draw_text(ctx().text(), "WIN", 64, FontWeight::Bold, {255, 220, 0, 255}, glm::mat4(1.0f), 0.6f);
  r3d().flush_3d();
  const RgbaImage frame = ctx().read_pixels();
  int yellow = 0, outside = 0;
  for (int y = 0; y < 1280; ++y) {
    for (int x = 0; x < 720; ++x) {
      const Rgba8 c = frame.at(x, y);
      // The limits accept the text's yellow and allow for softened edges. The conditional chooses
      // which counter is incremented: inside a 500 x 240 box around the centre, or anywhere else.
      if (c.r > 180 && c.g > 150 && c.b < 100) {
        (std::abs(x - 360) < 250 && std::abs(y - 640) < 120 ? yellow : outside)++;
      }
    }
  }
  EXPECT_GT(yellow, 1000);
  EXPECT_EQ(outside, 0);
}

TEST_F(Renderer3DTest, ExternalMatricesMatchTheCameraTheyCameFrom) {
  Camera3D cam;
  cam.position = {2, 3, -6};
  cam.look_at({0, 0, 0});
  r3d().set_camera(cam);
  r3d().draw_mesh(cube_, glm::mat4(1.0f), kGrey);
  r3d().flush_3d();
  const RgbaImage with_camera = ctx().read_pixels();

  ctx().begin_frame(kBackground);
  // The aspect is width over height and must match the viewport, or the two pictures would differ
  // in shape.
  r3d().set_view_projection(cam.view_matrix(), cam.projection_matrix(720.0f / 1280.0f), true);
  r3d().draw_mesh(cube_, glm::mat4(1.0f), kGrey);
  r3d().flush_3d();
  const RgbaImage with_matrices = ctx().read_pixels();
  int differing = 0;
  // Every fourth pixel both ways, 57600 samples, compared exactly.
  for (int y = 0; y < 1280; y += 4)
    for (int x = 0; x < 720; x += 4) differing += with_camera.at(x, y) == with_matrices.at(x, y) ? 0 : 1;
  EXPECT_EQ(differing, 0);
}

TEST_F(Renderer3DTest, ViewportConfinesAndCentresTheScene) {
  Camera3D cam;
  cam.position = {0, 0, -3};
  // Set before the mesh is queued, because a later change would not move triangles already
  // projected. The viewport covers x 100 to 300 and y 200 to 300, so its centre is (200, 250).
  r3d().set_viewport({100, 200, 200, 100});
  r3d().set_camera(cam);
  r3d().draw_mesh(cube_, glm::mat4(1.0f), kRed);
  r3d().flush_3d();
  EXPECT_FALSE(near_color(pixel(200, 250), kBackground, 0));
  EXPECT_TRUE(near_color(pixel(200, 400), kBackground, 0));
  // The canvas centre is where the cube would appear if the viewport were ignored.
  EXPECT_TRUE(near_color(pixel(360, 640), kBackground, 0));
}

}  // namespace
}  // namespace qb::platform
