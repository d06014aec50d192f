#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::games::helix_jump {

class HilexJumpPlatform;

// The volume under a platform's gap: a ball leaving it has passed that platform. A ball that
// rises back out of it after a bounce would score again; the tower's spacing keeps a bounce below it.
class HilexPointsTrigger : public platform::Component {
 public:
  platform::Ref<HilexJumpPlatform> platform;

  void on_trigger_exit(const platform::Collision& collision) override;
};

}  // namespace qb::games::helix_jump
