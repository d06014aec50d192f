/*
 * Turns a ball's exit from the volume into a score for the linked platform: anything without a
 * HilexBall is ignored, and so is an exit with no platform set.
 */
#include "games/helix_jump/HilexPointsTrigger.h"

#include "games/helix_jump/HilexBall.h"
#include "games/helix_jump/HilexJumpPlatform.h"
#include "platform/engine/Contact.h"
#include "platform/engine/GameObject.h"

namespace qb::games::helix_jump {

void HilexPointsTrigger::on_trigger_exit(const platform::Collision& collision) {
  platform::GameObject* other = collision.other.get();
  if (!other || !other->get_component<HilexBall>()) return;
  if (HilexJumpPlatform* p = platform.get()) p->AddScore();
}

}  // namespace qb::games::helix_jump
