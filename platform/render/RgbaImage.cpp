/*
 * Stores and edits pixels in one flat byte array, four bytes per texel, with texel (x, y) starting
 * at (y * width + x) * 4. Single-texel access checks its bounds, and blend() and fill() go through
 * it. transformed() reads the array directly for speed, so it does its own checks, and builds a
 * new image by looking up the source for each output pixel. Colours are kept with straight alpha,
 * so code that mixes them must weight by alpha and divide it out again.
 */
#include "platform/render/RgbaImage.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cassert>
#include <cmath>

namespace qb::platform {

RgbaImage::RgbaImage(int width, int height, Rgba8 fill) : width_(width), height_(height) {
  assert(width >= 0 && height >= 0 && "image size must not be negative");
  // Widened before multiplying, because the byte count can exceed an int: 40000 x 20000 texels
  // need 3.2 billion bytes.
  pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
    pixels_[i + 3] = fill.a;
  }
}

Rgba8 RgbaImage::at(int x, int y) const {
  // Both axes are checked separately: x == width_ alone would still index a valid byte, but in the
  // next row.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return Rgba8::transparent();
  }
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                    static_cast<std::size_t>(x)) *
                                   4];
  return {p[0], p[1], p[2], p[3]};
}

void RgbaImage::set(int x, int y, Rgba8 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return;
  }
  std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                              static_cast<std::size_t>(x)) *
                             4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

// Outside the image, at() reads transparent and set() drops the result, so no check is needed
// here.
void RgbaImage::blend(int x, int y, Rgba8 c) {
  if (c.a == 0) {
    return;
  }
  const Rgba8 d = at(x, y);
  const float sa = static_cast<float>(c.a) / 255.0f;
  const float da = static_cast<float>(d.a) / 255.0f;
  const float oa = sa + da * (1.0f - sa);
  if (oa <= 0.0f) {
    return;
  }
  // Weights each colour by its share of the final coverage, then divides by the total to return to
  // straight alpha. White at alpha 128 over an opaque 40 gives 148; over a transparent texel the
  // source colour comes out undimmed. Adding 0.5 rounds, since the cast truncates.
  auto mix = [&](std::uint8_t s, std::uint8_t dst) {
    const float v = (static_cast<float>(s) * sa + static_cast<float>(dst) * da * (1.0f - sa)) / oa;
    return static_cast<std::uint8_t>(v + 0.5f);
  };
  set(x, y, {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<std::uint8_t>(oa * 255.0f + 0.5f)});
}

// Goes row by row and stores each result at once, so `fn` sees earlier texels already replaced if
// it reads this image. An empty function throws unless the image has no texels.
void RgbaImage::fill(const std::function<Rgba8(int x, int y)>& fn) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      set(x, y, fn(x, y));
    }
  }
}

RgbaImage RgbaImage::transformed(float degrees, int width, int height, Rgba8 tint) const {
  if (empty() || width <= 0 || height <= 0) {
    return {};
  }
  const float rad = degrees * 3.14159265358979f / 180.0f;
  const float c = std::cos(rad);
  const float s = std::sin(rad);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  // The bounding box of the turned rectangle. The small subtraction absorbs float error: 100 x 50
  // turned by 90 degrees measures about 50.000004 wide, which would otherwise round up to 51.
  const int out_w = static_cast<int>(std::ceil(std::abs(w * c) + std::abs(h * s) - 1e-3f));
  const int out_h = static_cast<int>(std::ceil(std::abs(w * s) + std::abs(h * c) - 1e-3f));
  RgbaImage out(out_w, out_h);
  // Source texels per output pixel: 64 texels drawn 32 wide give 2.
  const float scale_x = static_cast<float>(width_) / w;
  const float scale_y = static_cast<float>(height_) / h;
  const float tr = static_cast<float>(tint.r) / 255.0f;
  const float tg = static_cast<float>(tint.g) / 255.0f;
  const float tb = static_cast<float>(tint.b) / 255.0f;
  const float ta = static_cast<float>(tint.a) / 255.0f;
  const std::uint8_t* src = pixels_.data();
  for (int y = 0; y < out_h; ++y) {
    // Offset of the pixel's centre from the image's centre; four rows give -1.5, -0.5, 0.5 and
    // 1.5.
    const float py = static_cast<float>(y) + 0.5f - static_cast<float>(out_h) * 0.5f;
    for (int x = 0; x < out_w; ++x) {
      const float px = static_cast<float>(x) + 0.5f - static_cast<float>(out_w) * 0.5f;
      // Back from screen to texture: undo the turn, then the scale. Texel centres sit at +0.5.
      const float u = (px * c + py * s) * scale_x + static_cast<float>(width_) * 0.5f - 0.5f;
      const float v = (-px * s + py * c) * scale_y + static_cast<float>(height_) * 0.5f - 0.5f;
      // Floor, not a cast: -0.25 must become -1 with fraction 0.75, whereas a cast would give 0
      // and a negative fraction.
      const float fu = std::floor(u);
      const float fv = std::floor(v);
      const int u0 = static_cast<int>(fu);
      const int v0 = static_cast<int>(fv);
      // An index of -1 is kept because its right or lower neighbour is still inside the image.
      // This gives soft edges: at u = -0.25, column 0 contributes with weight 0.75.
      if (u0 < -1 || v0 < -1 || u0 >= width_ || v0 >= height_) {
        continue;
      }
      const float du = u - fu;
      const float dv = v - fv;
      float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // premultiplied r, g, b and alpha
      // Bit 0 of k picks the column and bit 1 the row of the four neighbours.
      for (int k = 0; k < 4; ++k) {
        const int sx = u0 + (k & 1);
        const int sy = v0 + (k >> 1);
        if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) {
          // A neighbour outside adds nothing and the other weights are not rescaled, so alpha
          // fades towards the border.
          continue;
        }
        const float weight = ((k & 1) != 0 ? du : 1.0f - du) * ((k >> 1) != 0 ? dv : 1.0f - dv);
        const std::uint8_t* t = src + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(width_) +
                                       static_cast<std::size_t>(sx)) *
                                          4;
        const float a = static_cast<float>(t[3]) * weight;
        acc[0] += static_cast<float>(t[0]) * a;
        acc[1] += static_cast<float>(t[1]) * a;
        acc[2] += static_cast<float>(t[2]) * a;
        acc[3] += a;
      }
      if (acc[3] <= 0.0f) {
        continue;
      }
      // Dividing by the summed alpha restores straight colour. Opaque red and fully transparent
      // green at half weight each give pure red at alpha 128, with no green fringe.
      const float inv = 1.0f / acc[3];
      out.set(x, y,
              {static_cast<std::uint8_t>(acc[0] * inv * tr + 0.5f),
               static_cast<std::uint8_t>(acc[1] * inv * tg + 0.5f),
               static_cast<std::uint8_t>(acc[2] * inv * tb + 0.5f),
               static_cast<std::uint8_t>(acc[3] * ta + 0.5f)});
    }
  }
  return out;
}

bool RgbaImage::save_png(const std::string& path, std::string* error) const {
  // SDL only reads the pixels here, through a surface that borrows them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels_.data()), width_,
                                                            height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
  const bool ok = surface != nullptr && IMG_SavePNG(surface, path.c_str()) == 0;
  // The message is built before the surface is freed, so SDL_GetError() still describes this
  // failure. On success `error` is left untouched.
  if (!ok && error != nullptr) {
    *error = "cannot write PNG '" + path + "': " + SDL_GetError();
  }
  if (surface != nullptr) {
    SDL_FreeSurface(surface);
  }
  return ok;
}

}  // namespace qb::platform
