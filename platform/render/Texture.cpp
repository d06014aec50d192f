#include "platform/render/Texture.h"

#include "platform/render/RgbaImage.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

namespace qb::platform {

Texture::Texture(SDL_Texture* texture, int width, int height)
    : texture_(texture), width_(width), height_(height) {}

void Texture::Deleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

namespace {

// Tinted copies kept per texture.
constexpr std::size_t kMaxTints = 8;

}  // namespace

Texture Texture::from_image(SDL_Renderer* renderer, const RgbaImage& image, std::string* error,
                            bool keep_pixels) {
  if (image.width() <= 0 || image.height() <= 0) {
    return {};
  }
  // ARGB8888 matches the canvas format, which keeps the software renderer on its fast blitters.
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                           image.width(), image.height());
  if (texture == nullptr) {
    if (error != nullptr) {
      *error = "cannot create a " + std::to_string(image.width()) + "x" + std::to_string(image.height()) +
               " texture: " + SDL_GetError();
    }
    return {};
  }
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(image.width()) *
                                  static_cast<std::size_t>(image.height()));
  SDL_ConvertPixels(image.width(), image.height(), SDL_PIXELFORMAT_RGBA32, image.data(), image.width() * 4,
                    SDL_PIXELFORMAT_ARGB8888, argb.data(), image.width() * 4);
  SDL_UpdateTexture(texture, nullptr, argb.data(), image.width() * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  Texture result(texture, image.width(), image.height());
  if (keep_pixels) {
    result.pixels_ = std::make_shared<const RgbaImage>(image);
  }
  return result;
}

const Texture* Texture::tinted(SDL_Renderer* renderer, Rgba8 tint) const {
  if (!pixels_) {
    return nullptr;
  }
  const std::uint32_t key = tint.with_alpha(255).packed();
  for (std::size_t i = 0; i < tints_.size(); ++i) {
    if (tints_[i].first == key) {
      std::rotate(tints_.begin(), tints_.begin() + static_cast<std::ptrdiff_t>(i),
                  tints_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return tints_.front().second.get();
    }
  }
  RgbaImage image = *pixels_;
  std::uint8_t* p = image.data();
  const std::size_t bytes =
      static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) * 4;
  for (std::size_t i = 0; i < bytes; i += 4) {
    p[i] = static_cast<std::uint8_t>((p[i] * tint.r + 127) / 255);
    p[i + 1] = static_cast<std::uint8_t>((p[i + 1] * tint.g + 127) / 255);
    p[i + 2] = static_cast<std::uint8_t>((p[i + 2] * tint.b + 127) / 255);
  }
  auto copy = std::make_unique<Texture>(from_image(renderer, image));
  if (!*copy) {
    return nullptr;
  }
  if (tints_.size() >= kMaxTints) {
    tints_.pop_back();
  }
  tints_.emplace(tints_.begin(), key, std::move(copy));
  return tints_.front().second.get();
}

}  // namespace qb::platform
