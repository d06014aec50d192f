/*
 * Holds the scene's platforms and finds them by number, skipping empty references. awake publishes
 * the list as the instance that other classes look up.
 */
#include "games/platform_jumper/Platforms.h"

#include <algorithm>

#include "games/platform_jumper/PlatformPad.h"

namespace qb::games::platform_jumper {

void Platforms::awake() {
  register_instance(this);
}

void Platforms::InitPlatforms() {
  for (const auto& p : Pads) {
    if (PlatformPad* pad = p.get()) pad->InitPad();
  }
}

// If two platforms share a number, the earlier one in the list is returned.
PlatformPad* Platforms::pad(int number) const {
  for (const auto& p : Pads) {
    if (PlatformPad* pad = p.get(); pad && pad->PlatformNumber == number) return pad;
  }
  return nullptr;
}

int Platforms::highest_number() const {
  // An empty list gives 0.
  int highest = 0;
  for (const auto& p : Pads) {
    if (const PlatformPad* pad = p.get()) highest = std::max(highest, pad->PlatformNumber);
  }
  return highest;
}

}  // namespace qb::games::platform_jumper
