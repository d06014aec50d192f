#include "platform/render/Texture.h"

#include "platform/render/RgbaImage.h"

#include <SDL2/SDL.h>

#include <vector>

namespace qb::platform {

Texture::Texture(SDL_Texture* texture, int width, int height)
    : texture_(texture), width_(width), height_(height) {}

void Texture::Deleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

Texture Texture::from_image(SDL_Renderer* renderer, const RgbaImage& image, std::string* error) {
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
  return Texture(texture, image.width(), image.height());
}

}  // namespace qb::platform
