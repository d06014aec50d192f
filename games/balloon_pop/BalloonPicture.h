#pragma once
#include <string>

#include "platform/engine/Math.h"

namespace qb::games::balloon_pop {

// One picture of the balloon set: a procedural sprite tinted with the balloon's colour, and the
// size it is drawn at when shown at its natural size.
struct BalloonPicture {
  std::string sprite;              // a sprite name the renderer knows ("balloon", "burst")
  platform::Color color;           // tint
  platform::Vec2 size{1.0f, 1.0f}; // natural size, world units
};

}  // namespace qb::games::balloon_pop
