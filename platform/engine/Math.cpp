/*
 * Converts between quaternions and Euler angles in degrees, with the same rotation order, Y * X *
 * Z, in both directions.
 */
#include "platform/engine/Math.h"

#include <cmath>

namespace qb::platform {

Quat quat_from_euler_deg(Vec3 degrees) {
  const Vec3 r = degrees * kDeg2Rad;
  const Quat qx = glm::angleAxis(r.x, Vec3{1, 0, 0});
  const Quat qy = glm::angleAxis(r.y, Vec3{0, 1, 0});
  const Quat qz = glm::angleAxis(r.z, Vec3{0, 0, 1});
  return glm::normalize(qy * qx * qz);
}

namespace {
// -90 becomes 270; a value within rounding of a full turn, such as 359.9999, becomes 0.
float wrap_360(float deg) {
  float w = std::fmod(deg, 360.0f);
  if (w < 0.0f) w += 360.0f;
  if (w >= 359.9995f) w = 0.0f;
  return w;
}
}  // namespace

Vec3 euler_deg_from_quat(Quat q) {
  // Inverse of R = Ry * Rx * Rz.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]
  const float sx = -m[2][1];
  float x = 0, y = 0, z = 0;
  if (std::abs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With X at 90 degrees either way, Y and Z turn about one axis, so Z is set to 0 and Y takes
    // their combined turn.
    x = sx > 0 ? kPi / 2 : -kPi / 2;
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {wrap_360(x * kRad2Deg), wrap_360(y * kRad2Deg), wrap_360(z * kRad2Deg)};
}

Quat quat_from_z_deg(float degrees) { return glm::angleAxis(degrees * kDeg2Rad, Vec3{0, 0, 1}); }

}  // namespace qb::platform
