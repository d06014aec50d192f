#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::games::platform_jumper {

class PlatformPad;

// The scene's platforms, in order from the floor up.
class Platforms : public platform::Component {
 public:
  std::vector<platform::Ref<PlatformPad>> Pads;

  void awake() override;
  // Draws and sends every platform's motion, in list order (master client, once per scene).
  void InitPlatforms();
  // The platform with that number, or null.
  PlatformPad* pad(int number) const;
  // The highest platform number (the goal's).
  int highest_number() const;
};

}  // namespace qb::games::platform_jumper
