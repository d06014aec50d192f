#pragma once
#ifndef QB_INTERNALS_PHYSICS
#error "platform/physics/detail/BodyFrame.h is private to platform/physics: use the physics components"
#endif
// Where a collider's object sits in its body's frame, whether an object moved since the last sync,
// and the ray of a tap, alike in both dimensions.
#include <glm/gtc/matrix_transform.hpp>
#include <optional>

#include "platform/engine/Camera.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"

namespace qb::platform::physics_detail {

// The body object's position and rotation are the frame: `centre` is a point of the collider's
// object carried there, `rotation` the collider's turn relative to the body.
struct Placement {
  Vec3 centre{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// `body` is the transform of the collider's body object, or null for a collider on a static body
// of its own. Only local values enter, so a body moving through the world leaves the result exactly
// unchanged.
inline Placement place_in_body(const Transform& collider, const Transform* body, Vec3 centre) {
  if (body == nullptr || body == &collider)
    return {centre * collider.lossy_scale(), {1.0f, 0.0f, 0.0f, 0.0f}};
  Mat4 m(1.0f);
  Quat turn(1.0f, 0.0f, 0.0f, 0.0f);
  for (const Transform* t = &collider; t != nullptr && t != body; t = t->parent()) {
    m = t->local_matrix() * m;
    turn = t->local_rotation() * turn;
  }
  const Vec4 p = glm::scale(Mat4(1.0f), body->lossy_scale()) * m * Vec4(centre, 1.0f);
  return {Vec3(p), glm::normalize(turn)};
}

// Whether the transform's world pose differs from the one noted in `position` and `rotation` (game
// code moved the object since the last sync); if so the new pose is noted.
inline bool moved_since_noted(const Transform& t, Vec3& position, Quat& rotation) {
  const Vec3 p = t.position();
  const Quat q = t.rotation();
  if (p == position && q == rotation) return false;
  position = p;
  rotation = q;
  return true;
}

// The main camera's ray through a screen point (reference units, origin top-left) for a tap;
// nothing when no camera is enabled.
struct ScreenRay {
  const Camera* camera = nullptr;
  Vec3 origin{0.0f};
  Vec3 direction{0.0f};
};
inline std::optional<ScreenRay> main_camera_ray(const Device& device, Vec2 screen) {
  ScreenRay ray;
  ray.camera = Camera::main(device);
  if (ray.camera == nullptr) return std::nullopt;
  ray.camera->screen_point_to_ray(screen, ray.origin, ray.direction);
  return ray;
}

}  // namespace qb::platform::physics_detail
