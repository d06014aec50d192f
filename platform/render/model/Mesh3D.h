#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <initializer_list>
#include <vector>

namespace qb::platform {

// A triangle mesh in model space (world units before the model matrix). A triangle (a, b, c)
// faces the side its normal cross(b - a, c - a) points to; the renderer culls faces seen from
// behind unless asked not to, and shades each face flat, so vertices may be shared freely.
//
// Optional per-vertex data (either empty or one entry per position):
// - normals: the face is lit as if its normal were the mean of its corners' normals (for
//   rounded shapes given by the game); empty = the face's own normal;
// - uvs: texture coordinates, (0, 0) the picture's bottom-left corner and (1, 1) its top-right;
//   without them a textured material shows its colour only.
struct Mesh3D {
  std::vector<glm::vec3> positions;
  std::vector<std::uint32_t> indices;  // three per triangle, into positions
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;

  std::size_t triangle_count() const { return indices.size() / 3; }
  bool has_normals() const { return !normals.empty() && normals.size() == positions.size(); }
  bool has_uvs() const { return !uvs.empty() && uvs.size() == positions.size(); }

  // Appends a triangle of three new corners, turned so that it faces `outward` (normals and
  // uvs stay empty when the mesh has none yet).
  void add_triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward);
  // Appends a flat four-cornered face (corners in order around its edge), turned to face
  // `outward`, with uvs (0,0), (1,0), (1,1), (0,1) on the corners as given.
  void add_quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward);
  // Appends another mesh placed `offset` away.
  void append(const Mesh3D& other, glm::vec3 offset = glm::vec3(0.0f));

  // Unit cube centred on the origin (-0.5 .. 0.5 on each axis), each face with uvs 0..1.
  static Mesh3D cube();
  // UV sphere of radius 0.5; segments around the equator, rings from pole to pole.
  static Mesh3D sphere(int segments = 16, int rings = 10);
  // 1 x 1 square in the XY plane, centred, facing +Z, uvs 0..1.
  static Mesh3D quad();
  // Disc of radius 0.5 in the XZ plane, centred, facing +Y (a floor tile, a coin lying flat).
  static Mesh3D disc(int segments = 24);
  // Closed cylinder of radius 0.5 and height 1 along Y, centred.
  static Mesh3D cylinder(int segments = 16);
  // Capsule of radius 0.5 along Y: a unit-height cylinder with hemispherical ends (total height 2).
  static Mesh3D capsule(int segments = 16, int rings = 8);
  // 1 x 1 square in the XZ plane facing +Y split into cells x cells squares, uvs 0..1.
  static Mesh3D grid(int cells = 4);

  // Shapes for game pieces:
  // A box of the given size centred on the origin (a block cut to any size), uvs 0..1 per face.
  static Mesh3D box(glm::vec3 size);
  // A slice of a thick ring around the Y axis: between inner_radius and outer_radius, `height`
  // tall centred on y = 0, from start_degrees over sweep_degrees (angles from +X towards +Z).
  // Closed: top, bottom, both curved walls and, below a full turn, both cut ends. `segments` is
  // the number of steps along the arc (at least 1; 0 picks one step per 10 degrees).
  static Mesh3D ring_sector(float inner_radius, float outer_radius, float height, float start_degrees,
                            float sweep_degrees, int segments = 0);
  // A flat strip in the XZ plane facing +Y: `width` across X and `length` along Z, centred, in
  // `cells` pieces along its length; u runs across, v along (0..1 each).
  static Mesh3D strip(float width, float length, int cells = 1);

 private:
  // A convex flat face as a fan of new corners; uvs and normals kept when the mesh keeps them.
  void add_face(std::initializer_list<glm::vec3> corners, std::initializer_list<glm::vec2> corner_uvs);
};

}  // namespace qb::platform
