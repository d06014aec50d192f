#pragma once

#include <cstdint>

namespace qb::platform {

// An 8-bit-per-channel RGBA colour, 0..255, straight (not premultiplied) alpha: 0 = transparent,
// 255 = opaque. (The engine's Color is float 0..1; the drawing layer speaks bytes.)
struct Rgba8 {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;

  constexpr Rgba8 with_alpha(std::uint8_t alpha) const { return {r, g, b, alpha}; }
  constexpr bool opaque() const { return a == 255; }
  constexpr bool operator==(const Rgba8&) const = default;

  // 0xRRGGBBAA, e.g. Rgba8::hex(0x3366ccff).
  static constexpr Rgba8 hex(std::uint32_t rgba) {
    return {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
            static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba)};
  }
  static constexpr Rgba8 white() { return {255, 255, 255, 255}; }
  static constexpr Rgba8 black() { return {0, 0, 0, 255}; }
  static constexpr Rgba8 transparent() { return {0, 0, 0, 0}; }

  constexpr std::uint32_t packed() const {
    return (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | a;
  }
};

}  // namespace qb::platform
