/*
 * Checks the generated meshes by their geometry rather than against stored vertex lists: bounds,
 * facing, holes and triangle counts. The basic shapes go through one loop, where shared vertices
 * let edges be matched by index. Shapes assembled from separate faces repeat their corners, so
 * expect_closed_around matches edges by rounded position and asks its caller for a point inside
 * the shape. The last test builds a mesh by hand and appends one to another.
 */
#include "platform/render/model/Mesh3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <map>
#include <tuple>
#include <utility>

namespace qb::platform {
namespace {

// For an open shape `extent` also tells which way it should face: no size along z means it stands
// in the XY plane.
struct Named {
  const char* name;
  Mesh3D mesh;
  glm::vec3 extent;  // half size along x, y, z
  bool closed;
};

// The segment counts are multiples of 4 and the sphere's ring count is even, so that points land
// on the axes. With 12 segments, points 0, 3, 6 and 9 sit at 0, 90, 180 and 270 degrees; a count
// such as 10 would fall short of the extent along z.
std::vector<Named> all_meshes() {
  return {
      {"cube", Mesh3D::cube(), {0.5f, 0.5f, 0.5f}, true},
      {"sphere", Mesh3D::sphere(12, 8), {0.5f, 0.5f, 0.5f}, true},
      {"cylinder", Mesh3D::cylinder(12), {0.5f, 0.5f, 0.5f}, true},
      {"capsule", Mesh3D::capsule(12, 4), {0.5f, 1.0f, 0.5f}, true},
      {"quad", Mesh3D::quad(), {0.5f, 0.5f, 0.0f}, false},
      {"disc", Mesh3D::disc(12), {0.5f, 0.0f, 0.5f}, false},
      {"grid", Mesh3D::grid(3), {0.5f, 0.0f, 0.5f}, false},
  };
}

TEST(Mesh3D, FacesPointOutwardAndClosedMeshesHaveNoHoles) {
  for (const Named& m : all_meshes()) {
    SCOPED_TRACE(m.name);
    ASSERT_GT(m.mesh.triangle_count(), 0u);
    ASSERT_EQ(m.mesh.indices.size() % 3, 0u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& p : m.mesh.positions) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    // The upper corner must equal the extent and the lower one its negative, which checks size and
    // centring together.
    EXPECT_LT(glm::length(hi - m.extent), 1e-4f);
    EXPECT_LT(glm::length(lo + m.extent), 1e-4f);

    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed_edges;
    for (std::size_t t = 0; t < m.mesh.indices.size(); t += 3) {
      const std::uint32_t idx[3] = {m.mesh.indices[t], m.mesh.indices[t + 1], m.mesh.indices[t + 2]};
      const glm::vec3 a = m.mesh.positions[idx[0]], b = m.mesh.positions[idx[1]],
                      c = m.mesh.positions[idx[2]];
      const glm::vec3 n = glm::cross(b - a, c - a);
      ASSERT_GT(glm::length(n), 1e-6f) << "degenerate triangle " << t / 3;
      if (m.closed) {
        // The centroid can stand for "outwards" because the closed shapes in the list are convex
        // around the origin.
        EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << "triangle " << t / 3 << " faces inward";
      } else {
        // Open shapes face +Z (quad) or +Y (disc, grid).
        const glm::vec3 front = m.extent.z == 0.0f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        EXPECT_GT(glm::dot(n, front), 0.0f) << "triangle " << t / 3;
      }
      // Two neighbours that both face out run along their shared edge in opposite directions, so
      // the direction is part of the key.
      for (int e = 0; e < 3; ++e) ++directed_edges[{idx[e], idx[(e + 1) % 3]}];
    }
    if (m.closed && std::string(m.name) != "cube") {  // the cube has separate vertices per face
      for (const auto& [edge, count] : directed_edges) {
        // A count of 2 would mean a doubled or flipped triangle, and a missing reverse edge means
        // a hole.
        EXPECT_EQ(count, 1);
        EXPECT_EQ(directed_edges.count({edge.second, edge.first}), 1u) << "open edge";
      }
    }
  }
}

TEST(Mesh3D, TessellationFollowsTheRequestAndIsClampedToAMinimum) {
  EXPECT_EQ(Mesh3D::cube().triangle_count(), 12u);
  EXPECT_EQ(Mesh3D::quad().triangle_count(), 2u);
  EXPECT_EQ(Mesh3D::grid(4).triangle_count(), 32u);
  // Eight bands of 32 triangles and two caps of 16 make 288.
  EXPECT_EQ(Mesh3D::sphere(16, 10).triangle_count(), 2u * 16u * 9u);
  EXPECT_EQ(Mesh3D::disc(1).triangle_count(), 3u);
  // Zero is raised to 3 segments: 6 wall triangles and 3 in each cap.
  EXPECT_EQ(Mesh3D::cylinder(0).triangle_count(), 12u);
}

// Every triangle of a closed mesh faces away from `inside`, and every edge is matched by one
// going the other way (no holes, no doubled faces), up to coincident corners.
void expect_closed_around(const Mesh3D& m, const std::function<glm::vec3(glm::vec3)>& inside) {
  // Rounding to steps of 1e-4 lets corners that were computed separately compare equal; 0.125
  // becomes 1250.
  auto key = [](glm::vec3 p) {
    return std::tuple{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
  };
  using Key = decltype(key(glm::vec3{}));
  std::map<std::pair<Key, Key>, int> edges;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                    c = m.positions[m.indices[t + 2]];
    const glm::vec3 centre = (a + b + c) / 3.0f;
    // `inside` is asked per triangle because a ring has no single point that its faces all look
    // away from.
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), centre - inside(centre)), 0.0f) << "triangle " << t / 3;
    for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) ++edges[{key(p), key(q)}];
  }
  for (const auto& [edge, count] : edges) {
    const auto back = edges.find({edge.second, edge.first});
    EXPECT_TRUE(back != edges.end() && back->second == count) << "open edge";
  }
}

TEST(Mesh3D, GameShapesAreClosedFacingOutAndSizedAsAsked) {
  const Mesh3D box = Mesh3D::box({0.6f, 0.25f, 1.0f});
  expect_closed_around(box, [](glm::vec3) { return glm::vec3(0.0f); });
  for (const glm::vec3& p : box.positions) {
    EXPECT_FLOAT_EQ(std::fabs(p.x), 0.3f);
    EXPECT_FLOAT_EQ(std::fabs(p.y), 0.125f);
    EXPECT_FLOAT_EQ(std::fabs(p.z), 0.5f);
  }
  EXPECT_TRUE(box.has_uvs());

  // Slices of a platform with a gap, both directions of sweep, and a full ring.
  struct Case {
    float start, sweep;
  };
  // The cases leave a 60 degree gap, sweep backwards and close the ring. With segments at 0 they
  // get 30, 5 and 36 steps.
  for (const Case& c : {Case{0, 300}, Case{90, -45}, Case{-30, 360}}) {
    SCOPED_TRACE(c.sweep);
    const Mesh3D ring = Mesh3D::ring_sector(1.0f, 2.0f, 0.4f, c.start, c.sweep, 0);
    ASSERT_GT(ring.triangle_count(), 0u);
    EXPECT_TRUE(ring.has_uvs());
    // "Inside" is the nearest point on the slice's middle arc, kept a degree away from its ends.
    expect_closed_around(ring, [&](glm::vec3 p) {
      const float dir = c.sweep > 0 ? 1.0f : -1.0f;
      float a = std::atan2(p.z, p.x) * 180.0f / 3.14159265f;
      // Degrees travelled from the start in the direction of the sweep: with start 90 and sweep
      // -45, a point at 60 gives 30. fmod keeps the sign of its argument, so 720 is added first to
      // make it positive.
      float along = std::fmod((a - c.start) * dir + 720.0f, 360.0f);
      if (std::fabs(c.sweep) < 360.0f) {
        // A point in the gap goes to the nearer end. With a sweep of 300, 300.1 becomes 360 and is
        // clamped to 299, while 359.9 becomes 0 and is clamped to 1.
        if (along > std::fabs(c.sweep)) along = along - std::fabs(c.sweep) < 360.0f - along ? 360.0f : 0.0f;
        along = std::clamp(along, 1.0f, std::fabs(c.sweep) - 1.0f);
      }
      // Turns the distance along the sweep back into an angle; 1.5 is midway between the radii 1
      // and 2.
      a = (c.start + along * dir) * 3.14159265f / 180.0f;
      return glm::vec3(1.5f * std::cos(a), 0.0f, 1.5f * std::sin(a));
    });
    for (const glm::vec3& p : ring.positions) {
      const float r = glm::length(glm::vec2(p.x, p.z));
      EXPECT_GE(r, 1.0f - 1e-4f);
      EXPECT_LE(r, 2.0f + 1e-4f);
      EXPECT_LE(std::fabs(p.y), 0.2f + 1e-6f);
      if (std::fabs(c.sweep) < 360.0f) {
        // Every corner lies within the slice's angles.
        float a = std::atan2(p.z, p.x) * 180.0f / 3.14159265f - std::min(c.start, c.start + c.sweep);
        // Angles are measured from the lower end of the slice. For start 90 and sweep -45 that is
        // 45, so the corners must come out between 0 and 45.
        a = std::fmod(a + 720.0f, 360.0f);
        EXPECT_LE(a, std::fabs(c.sweep) + 1e-2f);
      }
    }
  }
  EXPECT_EQ(Mesh3D::ring_sector(2.0f, 1.0f, 0.4f, 0, 90).triangle_count(), 0u) << "outer inside inner";

  const Mesh3D road = Mesh3D::strip(4.0f, 30.0f, 6);
  EXPECT_EQ(road.triangle_count(), 12u);
  for (std::size_t t = 0; t < road.indices.size(); t += 3) {
    const glm::vec3 a = road.positions[road.indices[t]], b = road.positions[road.indices[t + 1]],
                    c = road.positions[road.indices[t + 2]];
    EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
  }
  // The last position is a corner of the final row, at (1 - 0.5) * 30 = 15.
  EXPECT_FLOAT_EQ(road.positions.back().z, 15.0f);
  EXPECT_FLOAT_EQ(road.uvs.back().y, 1.0f);
}

TEST(Mesh3D, FacesAddedByHandTurnToTheirOutsideAndKeepTheMeshsExtras) {
  Mesh3D m;
  // As listed, this quad faces +Y, so add_quad has to reverse it, while the triangle after it
  // already faces +Z and keeps its order. The quad comes first on an empty mesh and so starts the
  // uvs, which the triangle then continues.
  m.add_quad({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, -1, 0});
  m.add_triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  ASSERT_EQ(m.triangle_count(), 3u);
  EXPECT_TRUE(m.has_uvs());
  const glm::vec3 outward[3] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}};
  for (std::size_t t = 0; t < 3; ++t) {
    const glm::vec3 a = m.positions[m.indices[3 * t]], b = m.positions[m.indices[3 * t + 1]],
                    c = m.positions[m.indices[3 * t + 2]];
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), outward[t]), 0.0f) << t;
  }
  Mesh3D both = Mesh3D::cube();
  both.append(Mesh3D::sphere(), {2, 0, 0});  // the sphere has no uvs: the result has none
  EXPECT_EQ(both.triangle_count(), 12u + Mesh3D::sphere().triangle_count());
  EXPECT_FALSE(both.has_uvs());
  // Appended positions go last, and a sphere ends with its lower pole at x = 0, so the offset
  // alone gives 2.
  EXPECT_EQ(both.positions.back().x, 2.0f);
}

}  // namespace
}  // namespace qb::platform
