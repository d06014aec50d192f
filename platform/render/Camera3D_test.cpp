/*
 * Checks the camera's projection and its inverse against each other and against hand-worked
 * values. Most cases share the camera() helper, placed off every axis so that a swapped or
 * mirrored axis shows up. The first two tests run in both projections, and the rest cover the near
 * plane and the view parallel to up.
 */
#include "platform/render/Camera3D.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace qb::platform {
namespace {

const Rect kViewport{0, 0, 720, 1280};

// Looks from (3, 4, -8) at (0, 1, 0), so the view direction is (-3, -3, 8) before normalising.
Camera3D camera(CameraProjection projection) {
  Camera3D c;
  c.projection = projection;
  c.position = {3.0f, 4.0f, -8.0f};
  c.ortho_size = 6.0f;
  c.look_at({0.0f, 1.0f, 0.0f});
  return c;
}

TEST(Camera3D, TheLookAtTargetLandsInTheMiddleOfTheViewport) {
  for (CameraProjection p : {CameraProjection::Perspective, CameraProjection::Orthographic}) {
    const Camera3D c = camera(p);
    const auto s = c.world_to_screen({0.0f, 1.0f, 0.0f}, kViewport);
    ASSERT_TRUE(s.has_value());
    EXPECT_NEAR(s->position.x, 360.0f, 0.01f);
    EXPECT_NEAR(s->position.y, 640.0f, 0.01f);
    // The target lies on the view axis, so its depth is the whole distance, sqrt(82) or about
    // 9.06.
    EXPECT_NEAR(s->depth, glm::length(glm::vec3(3, 3, 8)), 1e-4f);
    // World up is screen up (smaller y).
    EXPECT_LT(c.world_to_screen({0.0f, 2.0f, 0.0f}, kViewport)->position.y, 640.0f);
  }
}

TEST(Camera3D, ScreenRaysPassThroughThePointsSeenThere) {
  const glm::vec3 points[] = {{0, 0, 0}, {1.5f, 2.0f, -1.0f}, {-2.0f, 0.5f, 1.0f}};
  // A non-zero origin and a wide aspect of 1.28 catch a conversion that ignores the viewport's
  // offset or shape.
  const Rect offset_viewport{40, 100, 640, 500};
  for (CameraProjection p : {CameraProjection::Perspective, CameraProjection::Orthographic}) {
    const Camera3D c = camera(p);
    for (const glm::vec3& world : points) {
      const auto s = c.world_to_screen(world, offset_viewport);
      ASSERT_TRUE(s.has_value());
      const Ray3D ray = c.screen_to_ray(s->position, offset_viewport);
      EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
      // Distance from the point to the ray's line.
      const glm::vec3 to_point = world - ray.origin;
      // Removing the part along the ray leaves the perpendicular offset, which is near zero when
      // the ray passes through the point.
      const glm::vec3 off = to_point - ray.direction * glm::dot(to_point, ray.direction);
      EXPECT_LT(glm::length(off), 1e-3f) << "projection " << static_cast<int>(p);
      // The point must also lie ahead of the ray's start on the near plane.
      EXPECT_GT(glm::dot(to_point, ray.direction), 0.0f);
    }
  }
  // Orthographic rays are parallel to the view direction.
  const Camera3D ortho = camera(CameraProjection::Orthographic);
  EXPECT_GT(glm::dot(ortho.screen_to_ray({10, 10}, kViewport).direction, ortho.forward()), 0.9999f);
}

TEST(Camera3D, PointsBehindTheCameraOrInsideTheNearPlaneAreNotOnScreen) {
  const Camera3D c = camera(CameraProjection::Perspective);
  EXPECT_FALSE(c.world_to_screen(c.position - c.forward() * 2.0f, kViewport).has_value());
  // With the default near plane of 0.1 this depth is 0.05, and the next one is 0.2.
  EXPECT_FALSE(c.world_to_screen(c.position + c.forward() * (c.near_plane * 0.5f), kViewport).has_value());
  EXPECT_TRUE(c.world_to_screen(c.position + c.forward() * (c.near_plane * 2.0f), kViewport).has_value());
}

TEST(Camera3D, LookAtStraightDownStillGivesAnOrientation) {
  Camera3D c;
  c.position = {0.0f, 10.0f, 0.0f};
  // The default up is parallel to this view, so look_at has to choose another axis for the roll.
  c.look_at({0.0f, 0.0f, 0.0f});
  EXPECT_NEAR(glm::dot(c.forward(), glm::vec3(0, -1, 0)), 1.0f, 1e-5f);
  const auto s = c.world_to_screen({0.0f, 0.0f, 0.0f}, kViewport);
  ASSERT_TRUE(s.has_value());
  EXPECT_NEAR(s->position.x, 360.0f, 0.01f);
  c.look_at(c.position);  // no direction: unchanged
  EXPECT_NEAR(glm::dot(c.forward(), glm::vec3(0, -1, 0)), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace qb::platform
