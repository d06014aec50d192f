#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Templates.h"

namespace qb::platform {
class GameObject;
}

namespace qb::games::dodge {

using platform::Ref;

// Drops the balls and keeps the match clock, on the master client only. Its object (the spawner
// object) is active only on the master client from the end of the in-game countdown to the
// results; hiding it ends the drop routine.
class BallSpawner : public platform::Component {
 public:
  int GameTime = 30;  // balls dropped, one a second: the match length in seconds
  platform::Template Ball_Dodge;
  std::vector<Ref<platform::GameObject>> Spawnpoints;
  Ref<platform::GameObject> point;  // the drop position in use while a ball is spawned

  void awake() override;

  void DropBalls();
  // RPC target: the remaining seconds into GameTimeText.
  void UpdateGameTime(int seconds);

 private:
  platform::Routine StartSpawning();
};

}  // namespace qb::games::dodge
