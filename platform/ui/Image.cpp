/*
 * Works out the rect a sprite fills, fitted first and then cut by fill_amount.
 */
#include "platform/ui/Image.h"

#include <algorithm>

namespace qb::platform {

Rect Image::draw_rect(const Rect& r, float sprite_aspect) const {
  Rect out = r;
  if (preserve_aspect && sprite_aspect > 0.0f && r.w > 0.0f && r.h > 0.0f) {
    if (r.w / r.h > sprite_aspect) {
      // A 200x100 rect and aspect 1 give width 100, shifted right by 50.
      out.w = r.h * sprite_aspect;
      out.x = r.x + (r.w - out.w) * 0.5f;
    } else {
      out.h = r.w / sprite_aspect;
      out.y = r.y + (r.h - out.h) * 0.5f;
    }
  }
  out.w *= std::clamp(fill_amount, 0.0f, 1.0f);
  return out;
}

}  // namespace qb::platform
