/*
 * Generates the renderer's basic shapes as indexed triangle lists. The round closed shapes share
 * one path: stack rings of vertices, join neighbouring rings with triangles, close both ends with
 * a fan, then fix the winding in a final pass. The cube and the flat shapes write their triangles
 * in the right order themselves and skip that pass. Requested subdivisions are raised to a
 * workable minimum before use.
 */
#include "platform/render/Mesh3D.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qb::platform {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

std::uint32_t index_of(std::size_t i) { return static_cast<std::uint32_t>(i); }

void add_triangle(Mesh3D& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  m.indices.insert(m.indices.end(), {a, b, c});
}

// For convex meshes around the origin: makes every triangle face away from the centre, so the
// generators below need not get each winding right by hand. Degenerate triangles are dropped.
void orient_outward(Mesh3D& m) {
  std::vector<std::uint32_t> kept;
  kept.reserve(m.indices.size());
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    std::uint32_t a = m.indices[i];
    std::uint32_t b = m.indices[i + 1];
    std::uint32_t c = m.indices[i + 2];
    const glm::vec3 pa = m.positions[a];
    const glm::vec3 n = glm::cross(m.positions[b] - pa, m.positions[c] - pa);
    // The squared length of the cross product is tested, so no square root is needed; the limit
    // corresponds to a length of 1e-6. This must come before the sign test, since a vanishing
    // normal has no usable direction.
    if (glm::dot(n, n) < 1e-12f) {
      continue;
    }
    const glm::vec3 centroid = (pa + m.positions[b] + m.positions[c]) / 3.0f;
    // With the origin inside a convex mesh, an outward normal points the same way as the
    // triangle's centroid. Swapping two corners reverses the normal. The top fan of a cylinder,
    // for instance, is generated facing down and gets flipped here.
    if (glm::dot(n, centroid) < 0.0f) {
      std::swap(b, c);
    }
    kept.insert(kept.end(), {a, b, c});
  }
  m.indices = std::move(kept);
}

// Rings of points around Y at the given heights and radii; returns the index of the first ring.
std::uint32_t add_rings(Mesh3D& m, const std::vector<std::pair<float, float>>& rings, int segments) {
  // Taken before anything is appended, so rings can be added to a mesh that already has vertices.
  const std::uint32_t first = index_of(m.positions.size());
  for (const auto& [y, r] : rings) {
    for (int s = 0; s < segments; ++s) {
      // The angle stops one step short of a full turn; the seam is closed by wrapping the index,
      // not by repeating the first vertex.
      const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      m.positions.emplace_back(r * std::cos(a), y, r * std::sin(a));
    }
  }
  const auto seg = static_cast<std::uint32_t>(segments);
  // Writing `ring + 1 < size` avoids the unsigned wrap-around that `size - 1` would give for an
  // empty list.
  for (std::uint32_t ring = 0; ring + 1 < rings.size(); ++ring) {
    for (std::uint32_t s = 0; s < seg; ++s) {
      // a and b are neighbours on this ring, c and d lie below them on the next. With 16 segments
      // and first = 0, ring 1 and s = 15 give a = 31, b = 16, c = 47, d = 32.
      const std::uint32_t a = first + ring * seg + s;
      const std::uint32_t b = first + ring * seg + (s + 1) % seg;
      const std::uint32_t c = a + seg;
      const std::uint32_t d = b + seg;
      add_triangle(m, a, b, d);
      add_triangle(m, a, d, c);
    }
  }
  return first;
}

// Closes a ring with a fan to a point on the axis.
void cap_ring(Mesh3D& m, std::uint32_t ring_start, int segments, glm::vec3 tip) {
  // The tip is appended after the rings, so ring indices computed earlier stay valid. The fan
  // reuses the ring's vertices and has the same winding at either end, which is why callers run
  // orient_outward afterwards.
  const std::uint32_t t = index_of(m.positions.size());
  m.positions.push_back(tip);
  const auto seg = static_cast<std::uint32_t>(segments);
  for (std::uint32_t s = 0; s < seg; ++s) {
    add_triangle(m, t, ring_start + s, ring_start + (s + 1) % seg);
  }
}

// Latitude rings of a hemisphere (excluding the pole) from the pole towards the equator.
std::vector<std::pair<float, float>> hemisphere_rings(int rings, float centre_y, bool top) {
  std::vector<std::pair<float, float>> out;
  // Starts at 1 to leave out the pole, which the cap supplies, and includes the equator at i =
  // rings. Two rings around centre 0.5 give (height, radius) pairs of about (0.854, 0.354) and
  // (0.5, 0.5).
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
    const std::uint32_t base = index_of(m.positions.size());
    // Each face gets its own four corners, 24 in total. For the +X face they are (0.5, -0.5,
    // -0.5), (0.5, 0.5, -0.5), (0.5, 0.5, 0.5) and (0.5, -0.5, 0.5).
    m.positions.insert(m.positions.end(), {c - u - v, c + u - v, c + u + v, c - u + v});
    add_triangle(m, base, base + 1, base + 2);
    add_triangle(m, base, base + 2, base + 3);
  }
  return m;
}

Mesh3D Mesh3D::sphere(int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  Mesh3D m;
  std::vector<std::pair<float, float>> latitudes;
  // Both poles are skipped: a ring of radius zero there would collapse into repeated points. With
  // rings = 4 the latitudes lie at 45, 90 and 135 degrees.
  for (int i = 1; i < rings; ++i) {
    const float t = kPi * static_cast<float>(i) / static_cast<float>(rings);
    latitudes.emplace_back(0.5f * std::cos(t), 0.5f * std::sin(t));
  }
  const std::uint32_t first = add_rings(m, latitudes, segments);
  cap_ring(m, first, segments, {0.0f, 0.5f, 0.0f});
  // There are rings - 1 latitudes, so the last starts (rings - 2) * segments vertices after the
  // first: 128 for 16 segments and 10 rings. With the minimum of 2 rings, both caps share the
  // single equator ring.
  cap_ring(m, first + static_cast<std::uint32_t>((rings - 2) * segments), segments, {0.0f, -0.5f, 0.0f});
  orient_outward(m);
  return m;
}

Mesh3D Mesh3D::quad() {
  Mesh3D m;
  m.positions = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

Mesh3D Mesh3D::disc(int segments) {
  segments = std::max(segments, 3);
  Mesh3D m;
  m.positions.emplace_back(0.0f, 0.0f, 0.0f);
  for (int s = 0; s < segments; ++s) {
    const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.positions.emplace_back(0.5f * std::cos(a), 0.0f, 0.5f * std::sin(a));
  }
  // Going +x towards +z turns clockwise seen from +Y, so list the later point first.
  const auto seg = static_cast<std::uint32_t>(segments);
  for (std::uint32_t s = 0; s < seg; ++s) {
    // Vertex 0 is the centre, so the rim starts at 1. With 24 segments the first triangle is (0,
    // 2, 1) and the last wraps to (0, 1, 24).
    add_triangle(m, 0, 1 + (s + 1) % seg, 1 + s);
  }
  return m;
}

Mesh3D Mesh3D::cylinder(int segments) {
  segments = std::max(segments, 3);
  Mesh3D m;
  const std::uint32_t first = add_rings(m, {{0.5f, 0.5f}, {-0.5f, 0.5f}}, segments);
  // The caps reuse the rim vertices of the side wall; this suits flat shading, but smooth
  // per-vertex normals would need separate copies.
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
  // The bottom rings come pole first, so they are reversed to keep the whole list running from top
  // to bottom. The strip between the two equators then forms the straight side; unreversed, it
  // would join the upper equator to the ring nearest the lower pole.
  latitudes.insert(latitudes.end(), bottom.rbegin(), bottom.rend());
  const std::uint32_t first = add_rings(m, latitudes, segments);
  cap_ring(m, first, segments, {0.0f, 1.0f, 0.0f});
  // Each hemisphere contributes `rings` latitudes. With 16 segments and 8 rings there are 16 in
  // all, and the last starts at vertex 15 * 16 = 240.
  cap_ring(m, first + static_cast<std::uint32_t>((latitudes.size() - 1) * static_cast<std::size_t>(segments)),
           segments, {0.0f, -1.0f, 0.0f});
  orient_outward(m);
  return m;
}

Mesh3D Mesh3D::grid(int cells) {
  cells = std::max(cells, 1);
  Mesh3D m;
  const auto n = static_cast<std::uint32_t>(cells);
  // The bounds are inclusive because n cells need n + 1 vertices per side; 4 cells give 25
  // vertices shared between neighbouring squares.
  for (std::uint32_t z = 0; z <= n; ++z) {
    for (std::uint32_t x = 0; x <= n; ++x) {
      m.positions.emplace_back(static_cast<float>(x) / static_cast<float>(n) - 0.5f, 0.0f,
                               static_cast<float>(z) / static_cast<float>(n) - 0.5f);
    }
  }
  for (std::uint32_t z = 0; z < n; ++z) {
    for (std::uint32_t x = 0; x < n; ++x) {
      // Rows are n + 1 vertices long. With n = 4, the cell at x = 1, z = 2 has a = 11, b = 12, c =
      // 16, d = 17.
      const std::uint32_t a = z * (n + 1) + x;
      const std::uint32_t b = a + 1;
      const std::uint32_t c = a + n + 1;
      const std::uint32_t d = c + 1;
      // Seen from +Y, +x then +z is clockwise: (a, c, b) is counter-clockwise.
      add_triangle(m, a, c, b);
      add_triangle(m, b, c, d);
    }
  }
  return m;
}

}  // namespace qb::platform
