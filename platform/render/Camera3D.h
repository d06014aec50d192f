#pragma once

#include "platform/ui/Rect.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <optional>

namespace qb::platform {

enum class CameraProjection { Perspective, Orthographic };

// A half-line in world space; direction has unit length.
struct Ray3D {
  glm::vec3 origin;
  glm::vec3 direction;
};

// A world point seen by a camera: where it lands on the canvas (reference units) and how far in
// front of the camera it is (world units along the view direction).
struct ProjectedPoint {
  glm::vec2 position;
  float depth;
};

// A camera in the engine's left-handed world (y up, x right): it looks along its local +Z with
// local +Y up and +X on the right of the screen, so the identity rotation looks towards +Z.
// Distances are world units, angles degrees.
struct Camera3D {
  CameraProjection projection = CameraProjection::Perspective;
  float fov_y_degrees = 60.0f;  // perspective: vertical field of view, (0, 180)
  float ortho_size = 5.0f;      // orthographic: half the view height in world units
  float near_plane = 0.1f;      // > 0; geometry closer than this is clipped away
  float far_plane = 200.0f;     // > near_plane
  glm::vec3 position{0.0f, 0.0f, -10.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

  // Turns the camera to face `target`; `up` picks the roll (any other axis is used when the
  // view is parallel to it).
  void look_at(glm::vec3 target, glm::vec3 up = {0.0f, 1.0f, 0.0f});
  glm::vec3 forward() const;

  // World to view space (the camera at the origin looking along +Z).
  glm::mat4 view_matrix() const;
  // View to OpenGL-style clip space (x, y, z in -w..w, w the distance along the view);
  // aspect = viewport width / height.
  glm::mat4 projection_matrix(float aspect) const;

  // Where a world point appears in the viewport (reference units); none when it is not in
  // front of the near plane.
  std::optional<ProjectedPoint> world_to_screen(glm::vec3 world, const Rect& viewport) const;
  // The ray through a viewport point (reference units), starting on the near plane; for taps.
  Ray3D screen_to_ray(glm::vec2 screen, const Rect& viewport) const;
};

}  // namespace qb::platform
