#pragma once
#include <cstdint>
#include <vector>

#include "platform/physics3d/Collider.h"

namespace qb::platform {

// A triangle mesh in the object's frame. On a dynamic body it stands for its convex hull; on a
// static or kinematic body it is the exact surface and must be that body's only solid collider.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;          // world units before scale
  std::vector<std::uint32_t> indices;  // three per triangle

  // The outline of a unit cube (edges 1, centred) as a mesh: a ready convex hull.
  void set_cube();

 protected:
  ColliderDef3D shape(Vec3 scale) const override;
  // The triangles as given and the vertices times the scale: no copy is made to find out.
  bool gives_shape(Vec3 scale, const ColliderDef3D& last) const override;
};

}  // namespace qb::platform
