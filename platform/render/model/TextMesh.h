#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace qb::platform {

// Which point of the text block sits at the object's position.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// Text standing in the 3D world (scores over players, labels on tiles), in the object's XY plane,
// readable from a camera looking along +Z. "\n" breaks lines. Hidden while disabled.
class TextMesh : public Component {
 public:
  std::string text;                     // UTF-8
  Color color{1, 1, 1, 1};
  float character_size = 0.5f;          // world units: the height of one line before the scale
  bool bold = false;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  int font_size = 64;                   // texels per line of the rendered text: sharpness only

  // The anchor as a fraction of the block, (0, 0) = upper left, (1, 1) = lower right.
  static Vec2 anchor_fraction(TextAnchor anchor);
};

}  // namespace qb::platform
