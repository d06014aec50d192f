#pragma once
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/Rect.h"

namespace qb::platform {

// A procedural sprite ("circle", "balloon", "star", "ring", ...; empty = a plain rectangle)
// tinted by `color`.
class Image : public Graphic {
 public:
  std::string sprite;
  bool preserve_aspect = false;  // fit the sprite's aspect inside the rect, centred
  float fill_amount = 1.0f;      // [0, 1]: the part drawn, from the left (progress and timer bars)

  GraphicKind kind() const override { return GraphicKind::Image; }

  // The rect the sprite covers inside `r` for a sprite of `sprite_aspect` (width / height).
  Rect draw_rect(const Rect& r, float sprite_aspect) const;
};

}  // namespace qb::platform
