#include "platform/render/RgbaImage.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cassert>

namespace qb::platform {

RgbaImage::RgbaImage(int width, int height, Rgba8 fill) : width_(width), height_(height) {
  assert(width >= 0 && height >= 0 && "image size must not be negative");
  pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
    pixels_[i + 3] = fill.a;
  }
}

Rgba8 RgbaImage::at(int x, int y) const {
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
  auto mix = [&](std::uint8_t s, std::uint8_t dst) {
    const float v = (static_cast<float>(s) * sa + static_cast<float>(dst) * da * (1.0f - sa)) / oa;
    return static_cast<std::uint8_t>(v + 0.5f);
  };
  set(x, y, {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), static_cast<std::uint8_t>(oa * 255.0f + 0.5f)});
}

void RgbaImage::fill(const std::function<Rgba8(int x, int y)>& fn) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      set(x, y, fn(x, y));
    }
  }
}

bool RgbaImage::save_png(const std::string& path, std::string* error) const {
  // SDL only reads the pixels here, through a surface that borrows them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels_.data()), width_,
                                                            height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
  const bool ok = surface != nullptr && IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok && error != nullptr) {
    *error = "cannot write PNG '" + path + "': " + SDL_GetError();
  }
  if (surface != nullptr) {
    SDL_FreeSurface(surface);
  }
  return ok;
}

}  // namespace qb::platform
