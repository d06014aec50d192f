/*
 * Builds triangle meshes as plain lists of positions, uvs and indices, either as whole shapes or
 * one face at a time. Winding matters throughout, because it decides which side of a triangle
 * faces out. The sphere, cylinder and capsule stack rings, cap both ends and let a final pass turn
 * the triangles away from the origin. The flat shapes and the cube list their corners in the right
 * order by hand, while the ring sector hands each face's outward direction to add_quad, which
 * turns the face if needed.
 */
#include "platform/render/model/Mesh3D.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <initializer_list>
#include <numbers>

namespace qb::platform {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Indices are 32-bit, so a mesh has to stay within that range of positions; the cast would
// silently wrap beyond it.
std::uint32_t index_of(std::size_t i) {
  return static_cast<std::uint32_t>(i);
}

void add_indices(Mesh3D& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  m.indices.insert(m.indices.end(), {a, b, c});
}

// For convex meshes around the origin: makes every triangle face away from the centre, so the
// generators below need not get each winding right by hand. Degenerate triangles are dropped.
void orient_outward(Mesh3D& m) {
  // Works on the complete index list, so the generators call it last, after the caps are in.
  std::vector<std::uint32_t> kept;
  kept.reserve(m.indices.size());
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    std::uint32_t a = m.indices[i];
    std::uint32_t b = m.indices[i + 1];
    std::uint32_t c = m.indices[i + 2];
    const glm::vec3 pa = m.positions[a];
    const glm::vec3 n = glm::cross(m.positions[b] - pa, m.positions[c] - pa);
    // This compares the squared length, so a cross product shorter than 1e-6 counts as degenerate:
    // its direction is too unreliable to orient by.
    if (glm::dot(n, n) < 1e-12f) {
      continue;
    }
    const glm::vec3 centroid = (pa + m.positions[b] + m.positions[c]) / 3.0f;
    // The centroid serves as the outward direction. With a centroid of (0, 0.5, 0) and n pointing
    // to -Y the product is negative, and swapping two corners reverses n. A concave shape, or one
    // that does not contain the origin, can be turned wrongly here.
    if (glm::dot(n, centroid) < 0.0f) {
      std::swap(b, c);
    }
    kept.insert(kept.end(), {a, b, c});
  }
  m.indices = std::move(kept);
}

// Rings of points around Y at the given heights and radii; returns the index of the first ring.
std::uint32_t add_rings(Mesh3D& m, const std::vector<std::pair<float, float>>& rings, int segments) {
  const std::uint32_t first = index_of(m.positions.size());
  for (const auto& [y, r] : rings) {
    for (int s = 0; s < segments; ++s) {
      const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      m.positions.emplace_back(r * std::cos(a), y, r * std::sin(a));
    }
  }
  const auto seg = static_cast<std::uint32_t>(segments);
  for (std::uint32_t ring = 0; ring + 1 < rings.size(); ++ring) {
    for (std::uint32_t s = 0; s < seg; ++s) {
      const std::uint32_t a = first + ring * seg + s;
      // The modulo joins the last point to the first, so the seam shares its vertices and leaves
      // no gap: with 12 segments, s = 11 pairs with 0.
      const std::uint32_t b = first + ring * seg + (s + 1) % seg;
      const std::uint32_t c = a + seg;
      const std::uint32_t d = b + seg;
      // Only neighbouring entries of `rings` are joined, so they must be listed in order along the
      // axis.
      add_indices(m, a, b, d);
      add_indices(m, a, d, c);
    }
  }
  return first;
}

// Closes a ring with a fan to a point on the axis.
void cap_ring(Mesh3D& m, std::uint32_t ring_start, int segments, glm::vec3 tip) {
  const std::uint32_t t = index_of(m.positions.size());
  m.positions.push_back(tip);
  const auto seg = static_cast<std::uint32_t>(segments);
  for (std::uint32_t s = 0; s < seg; ++s) {
    // The order is the same for both ends, so a top cap faces inwards until orient_outward turns
    // it.
    add_indices(m, t, ring_start + s, ring_start + (s + 1) % seg);
  }
}

// Latitude rings of a hemisphere (excluding the pole) from the pole towards the equator.
std::vector<std::pair<float, float>> hemisphere_rings(int rings, float centre_y, bool top) {
  std::vector<std::pair<float, float>> out;
  // Starting at 1 leaves the pole to cap_ring, and i == rings lands on the equator. Two rings
  // around centre_y 0.5 give about (0.85, 0.35) and then (0.5, 0.5) for the top.
  for (int i = 1; i <= rings; ++i) {
    const float t = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
    const float y = 0.5f * std::cos(t);
    out.emplace_back(centre_y + (top ? y : -y), 0.5f * std::sin(t));
  }
  return out;
}

}  // namespace

Mesh3D Mesh3D::cube() {
  Mesh3D m;
  // (normal, u, v) with cross(u, v) == normal, so corners listed -u-v, +u-v, +u+v, -u+v wind
  // counter-clockwise seen from outside.
  const glm::vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  for (const auto& f : faces) {
    const glm::vec3 c = f[0] * 0.5f;
    const glm::vec3 u = f[1] * 0.5f;
    const glm::vec3 v = f[2] * 0.5f;
    // Each face gets four corners of its own, 24 in all, because a corner shared by three faces
    // could hold only one uv.
    const std::uint32_t base = index_of(m.positions.size());
    m.positions.insert(m.positions.end(), {c - u - v, c + u - v, c + u + v, c - u + v});
    m.uvs.insert(m.uvs.end(), {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}});
    add_indices(m, base, base + 1, base + 2);
    add_indices(m, base, base + 2, base + 3);
  }
  return m;
}

Mesh3D Mesh3D::sphere(int segments, int rings) {
  // Three segments are the fewest that enclose a volume. Two rings leave one latitude, the
  // equator, for both caps to join; with fewer, the caps would index a ring that does not exist.
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  Mesh3D m;
  std::vector<std::pair<float, float>> latitudes;
  for (int i = 1; i < rings; ++i) {
    const float t = kPi * static_cast<float>(i) / static_cast<float>(rings);
    latitudes.emplace_back(0.5f * std::cos(t), 0.5f * std::sin(t));
  }
  const std::uint32_t first = add_rings(m, latitudes, segments);
  cap_ring(m, first, segments, {0.0f, 0.5f, 0.0f});
  // The last of the rings - 1 latitudes starts (rings - 2) * segments after the first: 128 for 16
  // segments and 10 rings.
  cap_ring(m, first + static_cast<std::uint32_t>((rings - 2) * segments), segments, {0.0f, -0.5f, 0.0f});
  orient_outward(m);
  return m;
}

Mesh3D Mesh3D::quad() {
  Mesh3D m;
  m.positions = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
  m.uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

Mesh3D Mesh3D::disc(int segments) {
  segments = std::max(segments, 3);
  Mesh3D m;
  // The centre takes index 0, which is why rim point s is 1 + s below.
  m.positions.emplace_back(0.0f, 0.0f, 0.0f);
  for (int s = 0; s < segments; ++s) {
    const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.positions.emplace_back(0.5f * std::cos(a), 0.0f, 0.5f * std::sin(a));
  }
  // Going +x towards +z turns clockwise seen from +Y, so list the later point first.
  const auto seg = static_cast<std::uint32_t>(segments);
  for (std::uint32_t s = 0; s < seg; ++s) {
    add_indices(m, 0, 1 + (s + 1) % seg, 1 + s);
  }
  return m;
}

Mesh3D Mesh3D::cylinder(int segments) {
  segments = std::max(segments, 3);
  Mesh3D m;
  const std::uint32_t first = add_rings(m, {{0.5f, 0.5f}, {-0.5f, 0.5f}}, segments);
  cap_ring(m, first, segments, {0.0f, 0.5f, 0.0f});
  cap_ring(m, first + static_cast<std::uint32_t>(segments), segments, {0.0f, -0.5f, 0.0f});
  orient_outward(m);
  return m;
}

Mesh3D Mesh3D::capsule(int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 1);
  Mesh3D m;
  std::vector<std::pair<float, float>> latitudes = hemisphere_rings(rings, 0.5f, true);
  std::vector<std::pair<float, float>> bottom = hemisphere_rings(rings, -0.5f, false);
  // The bottom rings also come pole first, so they are added in reverse to keep the list running
  // downwards. That makes the equators at y = 0.5 and -0.5 neighbours, and the band add_rings puts
  // between them is the straight wall.
  latitudes.insert(latitudes.end(), bottom.rbegin(), bottom.rend());
  const std::uint32_t first = add_rings(m, latitudes, segments);
  cap_ring(m, first, segments, {0.0f, 1.0f, 0.0f});
  cap_ring(m, first + static_cast<std::uint32_t>((latitudes.size() - 1) * static_cast<std::size_t>(segments)),
           segments, {0.0f, -1.0f, 0.0f});
  orient_outward(m);
  return m;
}

Mesh3D Mesh3D::grid(int cells) {
  cells = std::max(cells, 1);
  Mesh3D m;
  const auto n = static_cast<std::uint32_t>(cells);
  // n cells need n + 1 points each way, stored row by row along x. With 4 cells that is 25
  // positions, and the point at x = 0, z = 1 has index 5.
  for (std::uint32_t z = 0; z <= n; ++z) {
    for (std::uint32_t x = 0; x <= n; ++x) {
      const glm::vec2 uv{static_cast<float>(x) / static_cast<float>(n),
                         static_cast<float>(z) / static_cast<float>(n)};
      m.positions.emplace_back(uv.x - 0.5f, 0.0f, uv.y - 0.5f);
      m.uvs.push_back(uv);
    }
  }
  for (std::uint32_t z = 0; z < n; ++z) {
    for (std::uint32_t x = 0; x < n; ++x) {
      const std::uint32_t a = z * (n + 1) + x;
      const std::uint32_t b = a + 1;
      const std::uint32_t c = a + n + 1;
      const std::uint32_t d = c + 1;
      // Seen from +Y, +x then +z is clockwise: (a, c, b) is counter-clockwise.
      add_indices(m, a, c, b);
      add_indices(m, b, c, d);
    }
  }
  return m;
}

void Mesh3D::add_triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward) {
  glm::vec2 ua{0.0f, 0.0f}, ub{1.0f, 0.0f}, uc{0.0f, 1.0f};
  // Only the sign counts, so `outward` need not be of unit length or exactly perpendicular. The
  // uvs are swapped along with the corners so that each corner keeps its own.
  if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0f) {
    std::swap(b, c);
    std::swap(ub, uc);
  }
  add_face({a, b, c}, {ua, ub, uc});
}

void Mesh3D::add_quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward) {
  glm::vec2 ua{0.0f, 0.0f}, ub{1.0f, 0.0f}, uc{1.0f, 1.0f}, ud{0.0f, 1.0f};
  // The first three corners decide for the whole face, so they must not lie on one line, and d
  // belongs in their plane.
  if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0f) {
    // Walk the edge the other way round: a, d, c, b.
    std::swap(b, d);
    std::swap(ub, ud);
  }
  add_face({a, b, c, d}, {ua, ub, uc, ud});
}

void Mesh3D::add_face(std::initializer_list<glm::vec3> corners, std::initializer_list<glm::vec2> corner_uvs) {
  // Both flags are read before positions grow, since has_uvs() and has_normals() compare sizes. An
  // empty mesh starts collecting uvs here but not normals; a mesh that already has positions
  // without uvs stays without them.
  const bool keep_uvs = has_uvs() || positions.empty();
  const bool keep_normals = has_normals();
  const std::uint32_t base = index_of(positions.size());
  positions.insert(positions.end(), corners);
  if (keep_uvs) {
    uvs.insert(uvs.end(), corner_uvs);
  }
  if (keep_normals) {
    const glm::vec3 p0 = positions[base];
    // The callers have already settled the winding, so this normal points outwards.
    const glm::vec3 n = glm::normalize(glm::cross(positions[base + 1] - p0, positions[base + 2] - p0));
    normals.insert(normals.end(), corners.size(), n);
  }
  for (std::uint32_t i = 2; i < static_cast<std::uint32_t>(corners.size()); ++i) {
    add_indices(*this, base, base + i - 1, base + i);
  }
}

void Mesh3D::append(const Mesh3D& other, glm::vec3 offset) {
  // Uvs and normals survive only when both meshes carry them, or when this one is still empty, as
  // there must be one entry per position.
  const bool keep_uvs = (has_uvs() || positions.empty()) && other.has_uvs();
  const bool keep_normals = (has_normals() || positions.empty()) && other.has_normals();
  const std::uint32_t base = index_of(positions.size());
  for (const glm::vec3& p : other.positions) {
    positions.push_back(p + offset);
  }
  for (const std::uint32_t i : other.indices) {
    // The other mesh counts its positions from 0: appended to a cube, its index 0 becomes 24.
    indices.push_back(base + i);
  }
  if (keep_uvs) {
    uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
  } else {
    uvs.clear();
  }
  if (keep_normals) {
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  } else {
    normals.clear();
  }
}

Mesh3D Mesh3D::box(glm::vec3 size) {
  Mesh3D m = cube();
  // Uvs do not depend on size, and cube() sets no normals that would need correcting. A single
  // negative component would mirror the box and turn its faces inwards.
  for (glm::vec3& p : m.positions) {
    p *= size;
  }
  return m;
}

Mesh3D Mesh3D::ring_sector(float inner_radius, float outer_radius, float height, float start_degrees,
                           float sweep_degrees, int segments) {
  Mesh3D m;
  inner_radius = std::max(inner_radius, 0.0f);
  // A reversed pair of radii becomes a ring of zero thickness, which the check below returns as an
  // empty mesh.
  outer_radius = std::max(outer_radius, inner_radius);
  sweep_degrees = std::clamp(sweep_degrees, -360.0f, 360.0f);
  if (outer_radius <= inner_radius || height <= 0.0f || sweep_degrees == 0.0f) {
    return m;
  }
  if (segments <= 0) {
    // A sweep of 300 degrees gets 30 steps and one of -45 gets 5.
    segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep_degrees) / 10.0f)));
  }
  const float top = height * 0.5f;
  const float a0 = start_degrees * kPi / 180.0f;
  // The step carries the sign of the sweep, so a negative one walks backwards; add_quad then
  // corrects the winding.
  const float step = sweep_degrees * kPi / 180.0f / static_cast<float>(segments);
  auto at = [](float radius, float angle, float y) {
    return glm::vec3(radius * std::cos(angle), y, radius * std::sin(angle));
  };
  const glm::vec3 up{0.0f, 1.0f, 0.0f};
  for (int s = 0; s < segments; ++s) {
    const float a = a0 + step * static_cast<float>(s);
    const float b = a + step;
    const float mid = (a + b) * 0.5f;
    // Each curved wall is approximated by flat quads, and a quad between angles a and b faces
    // along the angle halfway.
    const glm::vec3 radial{std::cos(mid), 0.0f, std::sin(mid)};
    // With an inner radius of 0 both inner corners fall on the axis. Listing one inner and then
    // the two outer corners first still gives add_quad a real triangle to test.
    m.add_quad(at(inner_radius, a, top), at(outer_radius, a, top), at(outer_radius, b, top),
               at(inner_radius, b, top), up);
    m.add_quad(at(inner_radius, a, -top), at(outer_radius, a, -top), at(outer_radius, b, -top),
               at(inner_radius, b, -top), -up);
    m.add_quad(at(outer_radius, a, -top), at(outer_radius, b, -top), at(outer_radius, b, top),
               at(outer_radius, a, top), radial);
    // At radius 0 the inner wall would shrink to a line on the axis.
    if (inner_radius > 0.0f) {
      m.add_quad(at(inner_radius, a, -top), at(inner_radius, b, -top), at(inner_radius, b, top),
                 at(inner_radius, a, top), -radial);
    }
  }
  // After a full turn the last step meets the first, and cut ends would be walls inside the ring.
  if (std::fabs(sweep_degrees) < 360.0f) {
    const float end = a0 + sweep_degrees * kPi / 180.0f;
    // The cut ends face away from the slice, along the arc's direction at each end.
    const float turn = sweep_degrees > 0.0f ? 1.0f : -1.0f;
    // For a slice from 0 to 90 degrees the start faces (0, 0, -1) and the end (-1, 0, 0); a
    // negative sweep flips both.
    const glm::vec3 start_out = glm::vec3(std::sin(a0), 0.0f, -std::cos(a0)) * turn;
    const glm::vec3 end_out = glm::vec3(-std::sin(end), 0.0f, std::cos(end)) * turn;
    m.add_quad(at(inner_radius, a0, -top), at(outer_radius, a0, -top), at(outer_radius, a0, top),
               at(inner_radius, a0, top), start_out);
    m.add_quad(at(inner_radius, end, -top), at(outer_radius, end, -top), at(outer_radius, end, top),
               at(inner_radius, end, top), end_out);
  }
  return m;
}

Mesh3D Mesh3D::strip(float width, float length, int cells) {
  cells = std::max(cells, 1);
  Mesh3D m;
  const float hw = width * 0.5f;
  // Each row adds its left point at 2 * i and its right one at 2 * i + 1. A length of 30 in 6
  // cells puts rows 5 apart, from z = -15 to 15.
  for (int i = 0; i <= cells; ++i) {
    const float v = static_cast<float>(i) / static_cast<float>(cells);
    const float z = (v - 0.5f) * length;
    m.positions.emplace_back(-hw, 0.0f, z);
    m.positions.emplace_back(hw, 0.0f, z);
    m.uvs.emplace_back(0.0f, v);
    m.uvs.emplace_back(1.0f, v);
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(cells); ++i) {
    const std::uint32_t a = 2 * i;
    // Seen from +Y, +x then +z is clockwise: (a, a + 2, a + 1) faces up.
    add_indices(m, a, a + 2, a + 1);
    add_indices(m, a + 1, a + 2, a + 3);
  }
  return m;
}

}  // namespace qb::platform
