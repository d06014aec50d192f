#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/Mesh3D.h"

namespace qb::platform {
class MeshRenderer;
}

namespace qb::games::helix_jump {

// One platform of the tower: a solid ring with a gap (the last one has none), on the rod. A ball
// that lands on it bounces straight up, always to the same height; on the last platform it stops
// and the match ends. A platform the ball has dropped through breaks up: its look gives way to
// shrinking pieces (the solid stays where it was, out of reach of a bounce from below).
class HilexJumpPlatform : public platform::Component {
 public:
  int PlatformNumberl = 0;  // 0 at the top; in the log line only
  bool Islastplatform = false;

  // Editor-set look: the renderers of the ring, and the pieces it breaks into (each a ring
  // sector in the platform's frame, drawn in `look_material`).
  std::vector<platform::Ref<platform::MeshRenderer>> look;
  struct Piece {
    std::shared_ptr<const platform::Mesh3D> mesh;
    platform::Vec3 outward{0.0f};  // unit, in the platform's frame: where the piece flies off to
  };
  std::vector<Piece> break_pieces;
  platform::MaterialPtr look_material;

  void on_collision_enter(const platform::Collision& collision) override;
  // The ball dropped through the gap: one point for this device's player.
  void AddScore();

  // Shows the whole ring again (a new match).
  void restore();
  bool broken() const { return broken_; }

 private:
  void splash(const platform::Collision& collision);
  void break_up();
  bool broken_ = false;
};

}  // namespace qb::games::helix_jump
