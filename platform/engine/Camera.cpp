/*
 * Converts points between world, viewport and screen space and picks the scene's main camera. A
 * world point goes through the view and projection matrices, is divided by w and scaled to the
 * screen; the way back inverts the same product into a ray and walks along it to the wanted depth.
 * Matrices are rebuilt on each call, so results follow a moved camera or a turned screen at once.
 */
#include "platform/engine/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace qb::platform {

void Camera::awake() {}
void Camera::on_destroy() {}

Camera* Camera::main(const Device& device) {
  Scene* s = device.scene();
  if (!s) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : s->find_components<Camera>()) {
    if (!c->enabled()) continue;
    // The tag beats depth, but a disabled camera has already been skipped, tagged or not.
    if (c->game_object().compare_tag("MainCamera")) return c;
    // The strict comparison keeps the first camera found on a tie: untagged depths 2, 0, 0 give
    // the second camera.
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

float Camera::aspect() const {
  const Vec2 s = device().screen_size();
  return s.x / s.y;
}

Mat4 Camera::view_matrix() const {
  // Left-handed view: the camera looks along its +Z with its +X on the right of the screen.
  const Vec3 eye = transform().position();
  const Quat r = transform().rotation();
  return glm::lookAtLH(eye, eye + r * Vec3{0, 0, 1}, r * Vec3{0, 1, 0});
}

Mat4 Camera::projection_matrix() const {
  const float a = aspect();
  if (orthographic) {
    // With size 5 on a 720 x 1280 screen the aspect is 0.5625, so the view is 10 units high and
    // 5.625 wide.
    const float h = orthographic_size;
    return glm::orthoLH_NO(-h * a, h * a, -h, h, near_clip, far_clip);
  }
  return glm::perspectiveLH_NO(field_of_view * kDeg2Rad, a, near_clip, far_clip);
}

Vec3 Camera::world_to_viewport_point(Vec3 world) const {
  const Vec4 view = view_matrix() * Vec4(world, 1.0f);
  const Vec4 clip = projection_matrix() * view;
  // In perspective, w is 0 for a point level with the eye; dividing by 1 then keeps the result
  // finite.
  const float w = clip.w != 0.0f ? clip.w : 1.0f;
  const Vec3 ndc = Vec3(clip) / w;
  return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, view.z};
}

Vec3 Camera::world_to_screen_point(Vec3 world) const {
  const Vec3 vp = world_to_viewport_point(world);
  const Vec2 s = device().screen_size();
  return {vp.x * s.x, (1.0f - vp.y) * s.y, vp.z};
}

Vec3 Camera::viewport_to_world_point(Vec3 viewport) const {
  const Vec2 s = device().screen_size();
  return screen_to_world_point({viewport.x * s.x, (1.0f - viewport.y) * s.y, viewport.z});
}

Vec3 Camera::screen_to_world_point(Vec3 screen) const {
  Vec3 origin, dir;
  screen_point_to_ray({screen.x, screen.y}, origin, dir);
  const Vec3 fwd = transform().rotation() * Vec3{0, 0, 1};
  // Walk along the ray until the point is `screen.z` in front of the camera.
  const Vec3 eye = transform().position();
  const float along = glm::dot(dir, fwd);
  // The ray starts on the near plane, so that depth is already covered: with near_clip 0.3 and
  // screen.z 10, 9.7 units remain along the forward axis.
  const float have = glm::dot(origin - eye, fwd);
  const float t = along != 0.0f ? (screen.z - have) / along : 0.0f;
  return origin + dir * t;
}

void Camera::screen_point_to_ray(Vec2 screen, Vec3& origin, Vec3& direction) const {
  const Vec2 s = device().screen_size();
  const float nx = screen.x / s.x * 2.0f - 1.0f;
  const float ny = 1.0f - screen.y / s.y * 2.0f;
  const Mat4 inv = glm::inverse(projection_matrix() * view_matrix());
  // Depth -1 is the near plane and 1 the far plane, matching the _NO projections above.
  Vec4 n = inv * Vec4(nx, ny, -1.0f, 1.0f);
  Vec4 f = inv * Vec4(nx, ny, 1.0f, 1.0f);
  n /= n.w;
  f /= f.w;
  origin = Vec3(n);
  direction = glm::normalize(Vec3(f) - Vec3(n));
}

}  // namespace qb::platform
