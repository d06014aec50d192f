#pragma once

#include "platform/render/Rgba8.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct SDL_Texture;
struct SDL_Renderer;

namespace qb::platform {

class RgbaImage;

// Owns one SDL texture (destroyed with the object). Textures belong to the renderer that made
// them: drop them before the RenderContext goes away. Size is in texels; drawn 1:1 a texel is
// one reference unit.
class Texture {
 public:
  Texture() = default;
  // Takes ownership of `texture` (may be null for an empty texture).
  Texture(SDL_Texture* texture, int width, int height);

  // An ARGB8888 static texture with alpha blending holding the image's pixels; empty, with
  // `error` filled when given, when the renderer refuses it. With keep_pixels the texture also
  // keeps a CPU copy, which lets tinted() work.
  static Texture from_image(SDL_Renderer* renderer, const RgbaImage& image, std::string* error = nullptr,
                            bool keep_pixels = false);

  SDL_Texture* sdl() const { return texture_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  explicit operator bool() const { return texture_ != nullptr; }
  bool has_pixels() const { return pixels_ != nullptr; }

  // This texture with the tint's colour multiplied into its texels (alpha untouched), made on
  // first use and kept (the few most recent tints). SDL's software renderer blits such a copy
  // several times faster than it applies a colour modulation. Null without kept pixels.
  const Texture* tinted(SDL_Renderer* renderer, Rgba8 tint) const;

 private:
  struct Deleter {
    void operator()(SDL_Texture* texture) const;
  };
  std::unique_ptr<SDL_Texture, Deleter> texture_;
  int width_ = 0;
  int height_ = 0;
  std::shared_ptr<const RgbaImage> pixels_;
  // Most recently used first; a cache, so it may change on a const texture.
  mutable std::vector<std::pair<std::uint32_t, std::unique_ptr<Texture>>> tints_;
};

using TexturePtr = std::shared_ptr<const Texture>;

}  // namespace qb::platform
