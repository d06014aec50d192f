#pragma once
// The engine's float colours as the drawing layer's bytes.
#include <algorithm>
#include <cstdint>

#include "platform/engine/Math.h"
#include "platform/render/Rgba8.h"

namespace qb::platform {

inline std::uint8_t unit_to_byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

inline Rgba8 to_rgba8(const Color& c) {
  return {unit_to_byte(c.r), unit_to_byte(c.g), unit_to_byte(c.b), unit_to_byte(c.a)};
}

// The colour with its alpha multiplied by `k` in [0, 1].
inline Rgba8 faded(Rgba8 c, float k) {
  return c.with_alpha(unit_to_byte(static_cast<float>(c.a) / 255.0f * k));
}

}  // namespace qb::platform
