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
  // The CPU copy kept with keep_pixels (null without one); 3D drawing samples it.
  const std::shared_ptr<const RgbaImage>& pixels() const { return pixels_; }

  // Copies for SDL's software renderer, which blits a ready-made copy several times faster than
  // it tints or rotates on the fly. A copy is made the second time the same variant is asked
  // for recently (so a sprite spinning to a new angle every frame makes none) and kept, most
  // recently used first, within a budget per texture. Null when there is no copy (yet) or the
  // texture keeps no pixels: then draw the slow way.
  //
  // tinted: the tint's colour multiplied into the texels (alpha is left to alpha modulation).
  const Texture* tinted(SDL_Renderer* renderer, Rgba8 tint) const;
  // turned: also scaled to width x height and turned `degrees` clockwise, on its bounding box
  // (see RgbaImage::transformed); draw it centred where the sprite's centre goes. Angles are
  // kept to a quarter degree.
  const Texture* turned(SDL_Renderer* renderer, Rgba8 tint, float degrees, int width, int height) const;

 private:
  struct Deleter {
    void operator()(SDL_Texture* texture) const;
  };
  std::unique_ptr<SDL_Texture, Deleter> texture_;
  int width_ = 0;
  int height_ = 0;
  std::shared_ptr<const RgbaImage> pixels_;
  struct VariantKey {
    std::uint32_t tint;   // RGB; alpha is left to alpha modulation
    int quarter_degrees;  // 0 with width 0: a tint only
    int width;
    int height;
    bool operator==(const VariantKey&) const = default;
  };
  const Texture* variant(SDL_Renderer* renderer, const VariantKey& key, Rgba8 tint, float degrees) const;
  // Caches, so they may change on a const texture. Variants: most recently used first.
  mutable std::vector<std::pair<VariantKey, std::unique_ptr<Texture>>> variants_;
  mutable std::size_t variant_bytes_ = 0;
  mutable std::vector<VariantKey> asked_;  // recently asked for without a copy, oldest first
};

using TexturePtr = std::shared_ptr<const Texture>;

}  // namespace qb::platform
