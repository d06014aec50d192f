#pragma once
#include "platform/engine/Math.h"
#include "platform/render/model/Material.h"

namespace qb::platform {
class GameObject;
class Scene;
}  // namespace qb::platform

namespace qb::games::helix_jump {

class HilexROD;

// The shape of a tower, world units (y up, the rod on the y axis). Platform i's centre sits at
// y = -i x spacing; the last platform is a full ring, the others have one gap, centred on the
// platform's local +x. The ball drops at `ball_radius` from the axis, in the middle of the ring.
//
// The spacing keeps a bounce clear of the points trigger above: a ball landing on a platform rises
// (BallJumpForce / mass)^2 / 2g, about 1.3 units at the defaults, and the trigger hangs
// `trigger_height` under the platform above; tower_fits() checks it.
struct TowerShape {
  int platforms = 16;         // including the last one, >= 2
  float spacing = 3.6f;       // from one platform's centre to the next
  float thickness = 0.35f;    // of a platform
  float inner_radius = 0.6f;  // of a ring (just outside the rod)
  float outer_radius = 2.1f;
  float rod_radius = 0.5f;
  float gap_degrees = 80.0f;    // the opening of each platform but the last
  float trigger_height = 1.0f;  // of the volume under each gap
  float ball_radius = 0.3f;     // of the ball, for tower_fits()

  float platform_y(int i) const { return -static_cast<float>(i) * spacing; }
  float ring_middle() const { return 0.5f * (inner_radius + outer_radius); }
};

struct TowerLook {
  platform::MaterialPtr rod;
  platform::MaterialPtr platform_a;  // platforms alternate between two shades
  platform::MaterialPtr platform_b;
  platform::MaterialPtr last;
};

// True when a bounce of `rise` units (top of the ball above its lowest point at the apex) on any
// platform stays under the points trigger of the platform above.
bool tower_fits(const TowerShape& shape, float rise);

// A ball on `root` (its template): the look, a body that only moves up and down its path and never
// turns, with swept collision, its collider and the ball marker.
void build_ball(platform::GameObject& root, const TowerShape& shape, const platform::MaterialPtr& material);

// Builds the rod "HilexROD" with its platforms ("Platform_0" ...), their solid colliders, looks,
// break pieces and points triggers ("PointsTrigger_0" ...).
HilexROD& build_tower(platform::Scene& scene, const TowerShape& shape, const TowerLook& look);

}  // namespace qb::games::helix_jump
