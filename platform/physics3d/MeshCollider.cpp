/*
 * Turns vertices and scale into a mesh definition, and tells whether a new one would equal the
 * last without building it. Both sides multiply vertices the same way, so an exact comparison
 * works.
 */
#include "platform/physics3d/MeshCollider.h"

namespace qb::platform {

void MeshCollider::set_cube() {
  vertices.clear();
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the signs of x, y and z: i = 5 gives (0.5, -0.5, 0.5).
    vertices.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
  }
  // Two triangles per face; by the right-hand rule their normals point outwards.
  indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
             2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
}

ColliderDef3D MeshCollider::shape(Vec3 scale) const {
  std::vector<glm::vec3> scaled;
  scaled.reserve(vertices.size());
  for (const Vec3 v : vertices) scaled.push_back(v * scale);
  return ColliderDef3D::mesh(std::move(scaled), indices);
}

bool MeshCollider::gives_shape(Vec3 scale, const ColliderDef3D& last) const {
  if (last.shape != ColliderShape3D::Mesh || last.indices != indices ||
      last.vertices.size() != vertices.size()) {
    return false;
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (vertices[i] * scale != last.vertices[i]) return false;
  }
  return true;
}

}  // namespace qb::platform
