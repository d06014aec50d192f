/*
 * Hands the ball to the scene's camera follower on start, or does nothing if no follower is
 * registered.
 */
#include "games/helix_jump/HilexBall.h"

#include "games/helix_jump/CameraFolowHilexJump.h"
#include "platform/engine/GameObject.h"

namespace qb::games::helix_jump {

void HilexBall::start() {
  if (auto* camera = instance<CameraFolowHilexJump>()) camera->Target = game_object().ref();
}

}  // namespace qb::games::helix_jump
