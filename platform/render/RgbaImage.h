#pragma once

#include "platform/render/Rgba8.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qb::platform {

// A CPU-side image of straight-alpha RGBA bytes, row-major from the top-left texel.
class RgbaImage {
 public:
  RgbaImage() = default;
  RgbaImage(int width, int height, Rgba8 fill = Rgba8::transparent());

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  const std::uint8_t* data() const { return pixels_.data(); }
  std::uint8_t* data() { return pixels_.data(); }

  // Out-of-range coordinates read transparent and ignore writes.
  Rgba8 at(int x, int y) const;
  void set(int x, int y, Rgba8 c);
  // Straight-alpha "over" composition of c onto the texel.
  void blend(int x, int y, Rgba8 c);
  // Calls fn(x, y) for every texel (texel centre at x + 0.5, y + 0.5) and stores the result.
  void fill(const std::function<Rgba8(int x, int y)>& fn);

  // The image scaled to width x height, turned `degrees` clockwise on screen about its centre
  // and multiplied by `tint`, on a transparent image just big enough to hold it (its centre is
  // the turned image's centre). Filtered bilinearly with premultiplied alpha.
  RgbaImage transformed(float degrees, int width, int height, Rgba8 tint = Rgba8::white()) const;

  // Writes the image as a PNG file; false (and `error` filled when given) on failure.
  bool save_png(const std::string& path, std::string* error = nullptr) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace qb::platform
