/*
 * Builds each shape once and checks it by geometry instead of against stored vertices: its bounds,
 * the direction its triangles face and, for closed shapes with shared vertices, that no edge is
 * left open. A second test pins down triangle counts, including requests below the minimum
 * subdivision.
 */
#include "platform/render/Mesh3D.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <map>
#include <utility>

namespace qb::platform {
namespace {

struct Named {
  const char* name;
  Mesh3D mesh;
  glm::vec3 extent;  // half size along x, y, z
  bool closed;
};

// The subdivisions matter to the bounds check. Twelve segments are divisible by four, so vertices
// land exactly on both the x and z extremes, and the sphere's even ring count puts a latitude on
// the equator. Other counts could fall short of the half sizes given here.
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
    // Must hold before the triangle loop, which reads indices in threes.
    ASSERT_EQ(m.mesh.indices.size() % 3, 0u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& p : m.mesh.positions) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    EXPECT_LT(glm::length(hi - m.extent), 1e-4f);
    // The shapes are centred, so the lowest corner is the negated half size and the sum should
    // vanish.
    EXPECT_LT(glm::length(lo + m.extent), 1e-4f);

    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed_edges;
    for (std::size_t t = 0; t < m.mesh.indices.size(); t += 3) {
      const std::uint32_t idx[3] = {m.mesh.indices[t], m.mesh.indices[t + 1], m.mesh.indices[t + 2]};
      const glm::vec3 a = m.mesh.positions[idx[0]], b = m.mesh.positions[idx[1]],
                      c = m.mesh.positions[idx[2]];
      const glm::vec3 n = glm::cross(b - a, c - a);
      ASSERT_GT(glm::length(n), 1e-6f) << "degenerate triangle " << t / 3;
      if (m.closed) {
        // Valid because these closed shapes are convex and contain the origin, so an outward
        // normal agrees with the centroid's direction.
        EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << "triangle " << t / 3 << " faces inward";
      } else {
        // Open shapes face +Z (quad) or +Y (disc, grid).
        const glm::vec3 front = m.extent.z == 0.0f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        EXPECT_GT(glm::dot(n, front), 0.0f) << "triangle " << t / 3;
      }
      // Records each edge with its direction: triangle (0, 1, 2) adds 0-1, 1-2 and 2-0.
      for (int e = 0; e < 3; ++e) ++directed_edges[{idx[e], idx[(e + 1) % 3]}];
    }
    if (m.closed && std::string(m.name) != "cube") {  // the cube has separate vertices per face
      for (const auto& [edge, count] : directed_edges) {
        // In a closed, consistently wound mesh, two triangles share each edge and cross it in
        // opposite directions. A count of 2 means a flipped or duplicated triangle; a missing
        // reverse edge means a hole.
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
  // Nine latitudes form 8 bands of 32 triangles, and the two caps add 16 each: 288.
  EXPECT_EQ(Mesh3D::sphere(16, 10).triangle_count(), 2u * 16u * 9u);
  EXPECT_EQ(Mesh3D::disc(1).triangle_count(), 3u);
  // Zero segments become 3: six triangles for the side and three for each cap.
  EXPECT_EQ(Mesh3D::cylinder(0).triangle_count(), 12u);
}

}  // namespace
}  // namespace qb::platform
