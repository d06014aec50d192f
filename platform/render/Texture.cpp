/*
 * Uploads CPU images as SDL textures and builds tinted or turned copies of them on demand.
 * from_image() makes the texture; tinted() and turned() reduce a request to a key for variant(),
 * which searches the kept copies, then the recent misses, and makes a copy on a repeated miss.
 * Both lists change during const calls without a lock, so one texture must not serve two threads
 * at once.
 */
#include "platform/render/Texture.h"

#include "platform/render/RgbaImage.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qb::platform {

Texture::Texture(SDL_Texture* texture, int width, int height)
    : texture_(texture), width_(width), height_(height) {}

void Texture::Deleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

namespace {

// Budget of kept copies per texture.
constexpr std::size_t kMaxVariants = 64;
// Room for one 1024x1024 copy at 4 bytes a texel, or sixteen of 256x256.
constexpr std::size_t kMaxVariantBytes = std::size_t{4} << 20;
// How many recent requests without a copy are remembered.
constexpr std::size_t kAskedMemory = 32;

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
    // A copy of its own, so the caller's image may go away.
    result.pixels_ = std::make_shared<const RgbaImage>(image);
  }
  return result;
}

// The key's alpha is forced to 255, so a sprite that merely fades keeps using one copy.
const Texture* Texture::tinted(SDL_Renderer* renderer, Rgba8 tint) const {
  return variant(renderer, {tint.with_alpha(255).packed(), 0, 0, 0}, tint, 0.0f);
}

const Texture* Texture::turned(SDL_Renderer* renderer, Rgba8 tint, float degrees, int width,
                               int height) const {
  // Drops whole turns and rounds to quarters: 370.1 leaves 10.1, becomes 40 quarters and is turned
  // by 10.0 degrees.
  const int quarters = static_cast<int>(std::lround(std::fmod(degrees, 360.0f) * 4.0f));
  return variant(renderer, {tint.with_alpha(255).packed(), quarters, width, height}, tint,
                 static_cast<float>(quarters) * 0.25f);
}

// The returned pointer stays good until a later call evicts that copy, so draw with it at once.
const Texture* Texture::variant(SDL_Renderer* renderer, const VariantKey& key, Rgba8 tint,
                                float degrees) const {
  if (!pixels_) {
    return nullptr;
  }
  for (std::size_t i = 0; i < variants_.size(); ++i) {
    if (variants_[i].first == key) {
      // A hit on C turns A B C D into C A B D.
      std::rotate(variants_.begin(), variants_.begin() + static_cast<std::ptrdiff_t>(i),
                  variants_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return variants_.front().second.get();
    }
  }
  // Only a variant asked for again soon is worth a copy.
  const auto seen = std::find(asked_.begin(), asked_.end(), key);
  if (seen == asked_.end()) {
    // Ask for one variant, then once each for 32 other uncached ones, and the first counts as new
    // again.
    if (asked_.size() >= kAskedMemory) {
      asked_.erase(asked_.begin());
    }
    asked_.push_back(key);
    return nullptr;
  }
  // Forgotten before the copy is made, so after a failed upload or an eviction it takes two
  // requests again.
  asked_.erase(seen);
  RgbaImage image;
  const Rgba8 rgb = tint.with_alpha(255);
  if (key.width == 0) {
    image = *pixels_;
    std::uint8_t* p = image.data();
    const std::size_t bytes =
        static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) * 4;
    for (std::size_t i = 0; i < bytes; i += 4) {
      // Adding 127 rounds to nearest: 201 * 128 / 255 is 100.9 and gives 101, not 100.
      p[i] = static_cast<std::uint8_t>((p[i] * rgb.r + 127) / 255);
      p[i + 1] = static_cast<std::uint8_t>((p[i + 1] * rgb.g + 127) / 255);
      p[i + 2] = static_cast<std::uint8_t>((p[i + 2] * rgb.b + 127) / 255);
    }
  } else {
    image = pixels_->transformed(degrees, key.width, key.height, rgb);
  }
  // Made without keep_pixels, so a copy cannot breed variants of its own.
  auto copy = std::make_unique<Texture>(from_image(renderer, image));
  if (!*copy) {
    return nullptr;
  }
  const std::size_t bytes =
      static_cast<std::size_t>(copy->width()) * static_cast<std::size_t>(copy->height()) * 4;
  // Evicts from the back, the least recently used. A copy above the byte limit on its own empties
  // the list and is still kept.
  while (!variants_.empty() &&
         (variants_.size() >= kMaxVariants || variant_bytes_ + bytes > kMaxVariantBytes)) {
    variant_bytes_ -= static_cast<std::size_t>(variants_.back().second->width()) *
                      static_cast<std::size_t>(variants_.back().second->height()) * 4;
    variants_.pop_back();
  }
  variant_bytes_ += bytes;
  variants_.emplace(variants_.begin(), key, std::move(copy));
  return variants_.front().second.get();
}

}  // namespace qb::platform
