#pragma once
#ifndef QB_INTERNALS_RENDER
#error "platform/render/detail/DepthRaster.h is private to platform/render: draw through SceneRenderer and the render components"
#endif
// Internal to the 3D renderer: fills screen-space triangles into ARGB8888 pixels with a
// per-pixel depth test.

#include <cstdint>
#include <vector>

#include "platform/render/Rgba8.h"

namespace qb::platform {

class RgbaImage;

namespace detail {

// A corner on the canvas. `near` grows towards the eye and is linear across the screen (1 / w
// in perspective, 1 - z / w in orthographic projection); q is 1 / w (1 in orthographic), u and
// v are texture coordinates (v up), both only needed for textured triangles.
struct RasterVertex {
  float x = 0.0f;
  float y = 0.0f;
  float near = 0.0f;
  float q = 1.0f;
  float u = 0.0f;
  float v = 0.0f;
};

// Whole pixels, x0 <= x < x1 and y0 <= y < y1.
struct PixelBox {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  void include(const PixelBox& o);
  PixelBox intersect(const PixelBox& o) const;
};

// Pixel centres (x + 0.5, y + 0.5) inside a triangle are filled, so triangles sharing an edge
// fill each pixel along it exactly once. A pixel is drawn where the triangle is nearer than
// what was drawn there since begin(); opaque fills also record their depth, blended ones
// (translucent colours, textures) only where they are opaque, so draw those last, far to near.
class DepthRaster {
 public:
  // Draws into `pixels` (ARGB8888, `pitch` pixels per row, width x height), only inside `clip`.
  // Depth starts empty.
  void begin(std::uint32_t* pixels, int pitch, int width, int height, const PixelBox& clip);

  void fill(const RasterVertex (&v)[3], Rgba8 color);
  // A texture (straight-alpha RGBA) times `tint`; `repeat` wraps the coordinates, otherwise they
  // are clamped to the picture. Nearest texel.
  void textured(const RasterVertex (&v)[3], Rgba8 tint, const RgbaImage& image, bool repeat);

  // Pixels written since begin().
  const PixelBox& touched() const { return touched_; }

 private:
  struct Setup;
  template <typename Span>
  void scan(const RasterVertex (&v)[3], Setup& s, Span&& span);

  std::uint32_t* pixels_ = nullptr;
  int pitch_ = 0;
  int width_ = 0;
  PixelBox clip_;
  std::vector<float> depth_;  // `near` per pixel, 0 = nothing drawn; width_ per row
  PixelBox dirty_depth_;      // where depth_ may be non-zero
  PixelBox touched_;
};

}  // namespace detail
}  // namespace qb::platform
