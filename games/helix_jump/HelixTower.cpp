#include "games/helix_jump/HelixTower.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "games/helix_jump/HilexBall.h"
#include "games/helix_jump/HilexJumpPlatform.h"
#include "games/helix_jump/HilexPointsTrigger.h"
#include "games/helix_jump/HilexROD.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/physics3d/BoxCollider.h"
#include "platform/physics3d/MeshCollider.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/physics3d/SphereCollider.h"
#include "platform/render/model/Mesh3D.h"
#include "platform/render/model/MeshRenderer.h"

namespace qb::games::helix_jump {

using namespace qb::platform;

namespace {
constexpr float kBallMass = 1.0f;  // kg
constexpr int kBreakPieces = 5;
constexpr float kCollisionStepDegrees =
    25.0f;  // the solid's arc, in steps of about this  // a broken ring falls apart into this many sectors
constexpr float kRodAbove = 3.0f;  // the rod reaches this far over the top platform
constexpr float kRodBelow = 0.8f;  // ... and under the last

using MeshPtr = std::shared_ptr<const Mesh3D>;

MeshPtr share(Mesh3D m) {
  return std::make_shared<const Mesh3D>(std::move(m));
}

// The solid part of a ring and the pieces it breaks into, shared by every platform alike.
struct RingMeshes {
  MeshPtr solid;
  std::vector<HilexJumpPlatform::Piece> pieces;
};

RingMeshes ring_meshes(const TowerShape& s, float gap_degrees) {
  RingMeshes out;
  const float start = 0.5f * gap_degrees;
  const float sweep = 360.0f - gap_degrees;
  out.solid = share(Mesh3D::ring_sector(s.inner_radius, s.outer_radius, s.thickness, start, sweep));
  const float each = sweep / static_cast<float>(kBreakPieces);
  for (int j = 0; j < kBreakPieces; ++j) {
    const float from = start + each * static_cast<float>(j);
    const float middle = (from + 0.5f * each) * kDeg2Rad;
    out.pieces.push_back({share(Mesh3D::ring_sector(s.inner_radius, s.outer_radius, s.thickness, from, each)),
                          Vec3{std::cos(middle), 0.0f, std::sin(middle)}});
  }
  return out;
}

// The solid a ball lands on: the ring with fewer steps along its arc than its look and each corner
// stored once, because the physics goes over a collider's corners at every step.
void add_solid(GameObject& platform, const TowerShape& s, float start, float sweep) {
  const Mesh3D ring = Mesh3D::ring_sector(s.inner_radius, s.outer_radius, s.thickness, start, sweep,
                                          std::max(1, static_cast<int>(sweep / kCollisionStepDegrees)));
  auto& collider = platform.add_component<MeshCollider>();
  std::map<std::tuple<float, float, float>, std::uint32_t> seen;
  for (const std::uint32_t i : ring.indices) {
    const Vec3 v = ring.positions[i];
    const auto [it, fresh] =
        seen.try_emplace({v.x, v.y, v.z}, static_cast<std::uint32_t>(collider.vertices.size()));
    if (fresh) collider.vertices.push_back(v);
    collider.indices.push_back(it->second);
  }
  collider.material.friction = 0.0f;
}

}  // namespace

void build_ball(GameObject& root, const TowerShape& s, const MaterialPtr& material) {
  root.set_name("HelixBall");
  root.transform().set_local_scale(Vec3{2.0f * s.ball_radius});
  auto& look = root.add_component<MeshRenderer>();
  look.mesh = PrimitiveMesh::Sphere;
  look.set_shared_material(material);
  auto& body = root.add_component<Rigidbody>();
  body.mass = kBallMass;
  // Up and down its path only, never turning, so every bounce is straight up; swept collision keeps
  // a ball that fell the whole tower from passing through a platform.
  body.constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX |
                     RigidbodyConstraints::FreezePositionZ;
  body.collision_detection = CollisionDetection::Continuous;
  auto& collider = root.add_component<SphereCollider>();
  collider.radius = 0.5f;  // of the unit sphere, scaled to the ball's radius
  collider.material.friction = 0.0f;
  root.add_component<HilexBall>();
}

bool tower_fits(const TowerShape& s, float rise) {
  return s.spacing > s.thickness + 2.0f * s.ball_radius + rise + s.trigger_height;
}

HilexROD& build_tower(Scene& scene, const TowerShape& s, const TowerLook& look) {
  assert(s.platforms >= 2 && "a tower needs a platform to pass and the last one");
  assert(s.gap_degrees > 0.0f && s.gap_degrees < 360.0f && "a gap is part of a turn");
  GameObject& rod_object = scene.create_object("HilexROD");
  auto& rod = rod_object.add_component<HilexROD>();

  {
    const float top = s.platform_y(0) + kRodAbove;
    const float bottom = s.platform_y(s.platforms - 1) - kRodBelow;
    GameObject& pole = scene.create_object("Rod", &rod_object);
    pole.transform().set_local_position({0.0f, 0.5f * (top + bottom), 0.0f});
    pole.transform().set_local_scale({2.0f * s.rod_radius, top - bottom, 2.0f * s.rod_radius});
    auto& r = pole.add_component<MeshRenderer>();
    r.set_mesh(Mesh3D::cylinder(24));
    r.set_shared_material(look.rod);
  }

  const RingMeshes gapped = ring_meshes(s, s.gap_degrees);
  const MeshPtr full = share(Mesh3D::ring_sector(s.inner_radius, s.outer_radius, s.thickness, 0.0f, 360.0f));
  const float rm = s.ring_middle();
  // Wide enough to take the whole opening at the ball's path, a little more for the ball's edges.
  const float trigger_width = 2.0f * rm * std::sin(0.5f * s.gap_degrees * kDeg2Rad) + 2.0f * s.ball_radius;

  for (int i = 0; i < s.platforms; ++i) {
    const bool last = i == s.platforms - 1;
    const std::string n = std::to_string(i);
    GameObject& p = scene.create_object("Platform_" + n, &rod_object);
    p.transform().set_local_position({0.0f, s.platform_y(i), 0.0f});
    const MeshPtr& mesh = last ? full : gapped.solid;
    if (last) {
      add_solid(p, s, 0.0f, 360.0f);
    } else {
      add_solid(p, s, 0.5f * s.gap_degrees, 360.0f - s.gap_degrees);
    }
    auto& r = p.add_component<MeshRenderer>();
    r.custom_mesh = mesh;
    const MaterialPtr& m = last ? look.last : (i % 2 == 0 ? look.platform_a : look.platform_b);
    r.set_shared_material(m);
    auto& platform = p.add_component<HilexJumpPlatform>();
    platform.PlatformNumberl = i;
    platform.Islastplatform = last;
    platform.look.push_back(r.ref<MeshRenderer>());
    platform.look_material = m;
    if (!last) platform.break_pieces = gapped.pieces;
    rod.Platforms.push_back(platform.ref<HilexJumpPlatform>());
    if (last) continue;

    GameObject& t = scene.create_object("PointsTrigger_" + n, &p);
    t.transform().set_local_position({rm, -0.5f * s.thickness - 0.5f * s.trigger_height, 0.0f});
    auto& box = t.add_component<BoxCollider>();
    box.is_trigger = true;
    box.size = {s.outer_radius - s.inner_radius, s.trigger_height, trigger_width};
    t.add_component<HilexPointsTrigger>().platform = platform.ref<HilexJumpPlatform>();
  }
  return rod;
}

}  // namespace qb::games::helix_jump
