/*
 * Converts between world space and viewport points for a left-handed camera. world_to_screen and
 * screen_to_ray both combine view_matrix with projection_matrix and take the aspect from the same
 * viewport, so a point projected by one lies on the ray built by the other. Nothing is cached, so
 * changes to the camera's fields take effect at the next call.
 */
#include "platform/render/Camera3D.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <cmath>

namespace qb::platform {
namespace {

float aspect_of(const Rect& viewport) { return viewport.h > 0.0f ? viewport.w / viewport.h : 1.0f; }

}  // namespace

void Camera3D::look_at(glm::vec3 target, glm::vec3 up) {
  const glm::vec3 dir = target - position;
  // A target at the camera's own position gives no direction to normalise, so the rotation stays
  // as it was.
  if (glm::dot(dir, dir) < 1e-12f) {
    return;
  }
  const glm::vec3 f = glm::normalize(dir);
  glm::vec3 u = glm::dot(up, up) > 0.0f ? glm::normalize(up) : glm::vec3(0.0f, 1.0f, 0.0f);
  // An up almost parallel to the view leaves the roll undefined. Looking straight down, f.z is 0,
  // so +Z becomes up.
  if (std::abs(glm::dot(f, u)) > 0.9999f) {
    u = std::abs(f.z) < 0.9f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
  }
  rotation = glm::quatLookAtLH(f, u);
}

glm::vec3 Camera3D::forward() const { return rotation * glm::vec3(0.0f, 0.0f, 1.0f); }

glm::mat4 Camera3D::view_matrix() const {
  // The conjugate of a unit quaternion is its inverse, hence the normalise first.
  return glm::mat4_cast(glm::conjugate(glm::normalize(rotation))) *
         glm::translate(glm::mat4(1.0f), -position);
}

glm::mat4 Camera3D::projection_matrix(float aspect) const {
  if (projection == CameraProjection::Orthographic) {
    const float h = ortho_size;
    return glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, near_plane, far_plane);
  }
  return glm::perspectiveLH_NO(glm::radians(fov_y_degrees), aspect, near_plane, far_plane);
}

std::optional<ProjectedPoint> Camera3D::world_to_screen(glm::vec3 world, const Rect& viewport) const {
  const glm::vec4 view = view_matrix() * glm::vec4(world, 1.0f);
  const float depth = view.z;
  // Tested before the divide below: in perspective clip.w equals this depth, so it cannot be zero
  // there.
  if (depth < near_plane) {
    return std::nullopt;
  }
  const glm::vec4 clip = projection_matrix(aspect_of(viewport)) * view;
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  // Screen y grows downwards, so ndc.y = 1 lands on the viewport's top edge.
  return ProjectedPoint{
      {viewport.x + (ndc.x + 1.0f) * 0.5f * viewport.w, viewport.y + (1.0f - ndc.y) * 0.5f * viewport.h},
      depth};
}

Ray3D Camera3D::screen_to_ray(glm::vec2 screen, const Rect& viewport) const {
  const float w = viewport.w > 0.0f ? viewport.w : 1.0f;
  const float h = viewport.h > 0.0f ? viewport.h : 1.0f;
  const glm::vec2 ndc{(screen.x - viewport.x) / w * 2.0f - 1.0f, 1.0f - (screen.y - viewport.y) / h * 2.0f};
  const glm::mat4 inverse = glm::inverse(projection_matrix(aspect_of(viewport)) * view_matrix());
  // In this clip convention z = -1 is the near plane and z = 1 the far plane.
  glm::vec4 near_point = inverse * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 far_point = inverse * glm::vec4(ndc, 1.0f, 1.0f);
  near_point /= near_point.w;
  far_point /= far_point.w;
  return {glm::vec3(near_point), glm::normalize(glm::vec3(far_point - near_point))};
}

}  // namespace qb::platform
