#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace qb::platform {

// A triangle mesh in model space (world units before the model matrix). Triangles wind
// counter-clockwise seen from their front (outside) in a right-handed frame (x right, y up,
// z towards the viewer); the renderer shades each face flat, so vertices may be shared freely.
struct Mesh3D {
  std::vector<glm::vec3> positions;
  std::vector<std::uint32_t> indices;  // three per triangle, into positions

  std::size_t triangle_count() const { return indices.size() / 3; }

  // Unit cube centred on the origin (-0.5 .. 0.5 on each axis).
  static Mesh3D cube();
  // UV sphere of radius 0.5; segments around the equator, rings from pole to pole.
  static Mesh3D sphere(int segments = 16, int rings = 10);
  // 1 x 1 square in the XY plane, centred, facing +Z.
  static Mesh3D quad();
  // Disc of radius 0.5 in the XZ plane, centred, facing +Y (a floor tile, a coin lying flat).
  static Mesh3D disc(int segments = 24);
  // Closed cylinder of radius 0.5 and height 1 along Y, centred.
  static Mesh3D cylinder(int segments = 16);
  // Capsule of radius 0.5 along Y: a unit-height cylinder with hemispherical ends (total height 2).
  static Mesh3D capsule(int segments = 16, int rings = 8);
  // 1 x 1 square in the XZ plane facing +Y split into cells x cells squares; large floors sort
  // better against objects standing on them when split up.
  static Mesh3D grid(int cells = 4);
};

}  // namespace qb::platform
