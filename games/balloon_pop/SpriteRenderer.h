#pragma once
// Stand-in for the world's sprite component until the renderer's own lands in main: the same
// fields, drawn by nothing yet.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace qb::games::balloon_pop {

class SpriteRenderer : public platform::Component {
 public:
  std::string sprite;
  platform::Color color{1, 1, 1, 1};
  platform::Vec2 size{1.0f, 1.0f};  // world units before the transform's scale
  int sorting_order = 0;
};

}  // namespace qb::games::balloon_pop
