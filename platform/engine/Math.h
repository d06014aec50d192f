#pragma once
// Vector and rotation types of the engine: glm, with degrees at the edges where games speak in degrees.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace qb::platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// Rotation from Euler angles in degrees, applied Z, then X, then Y (the usual order for a y-up world).
Quat quat_from_euler_deg(Vec3 degrees);
// Euler angles in degrees, each in [0, 360), inverse of quat_from_euler_deg.
Vec3 euler_deg_from_quat(Quat q);
// Rotation of `degrees` about the Z axis (the only rotation 2D objects use).
Quat quat_from_z_deg(float degrees);

struct Color {
  float r = 1.0f;  // each channel in [0, 1]
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  static constexpr Color rgba8(int r8, int g8, int b8, int a8 = 255) {
    return {static_cast<float>(r8) / 255.0f, static_cast<float>(g8) / 255.0f,
            static_cast<float>(b8) / 255.0f, static_cast<float>(a8) / 255.0f};
  }
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace qb::platform
