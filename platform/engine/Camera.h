#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace qb::platform {

// The view of a scene. Screen coordinates are in reference units (720 x 1280 portrait), origin at
// the top left, y down; viewport coordinates are in [0, 1], origin at the bottom left, y up.
class Camera : public Component {
 public:
  bool orthographic = true;
  float orthographic_size = 5.0f;   // half the view height, world units
  float field_of_view = 60.0f;      // vertical, degrees (perspective)
  float near_clip = 0.3f;           // world units
  float far_clip = 1000.0f;         // world units
  Color background = Color::rgba8(30, 34, 48);
  int depth = 0;                    // cameras draw in increasing depth; the lowest is the main one

  void awake() override;
  void on_destroy() override;

  // The camera with the "MainCamera" tag, else the first enabled camera, in the device's scene.
  static Camera* main(const Device& device);

  float aspect() const;  // width / height of the screen
  Mat4 view_matrix() const;
  Mat4 projection_matrix() const;
  Vec3 world_to_viewport_point(Vec3 world) const;  // z = distance in front of the camera
  Vec3 world_to_screen_point(Vec3 world) const;    // z = distance in front of the camera
  // A point at `depth` world units in front of the camera (orthographic: on the plane at that depth).
  Vec3 screen_to_world_point(Vec3 screen) const;
  Vec3 viewport_to_world_point(Vec3 viewport) const;
  // The ray through a screen point: origin on the near plane, unit direction.
  void screen_point_to_ray(Vec2 screen, Vec3& origin, Vec3& direction) const;
};

}  // namespace qb::platform
