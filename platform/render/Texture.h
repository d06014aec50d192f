#pragma once

#include <memory>
#include <string>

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
  // `error` filled when given, when the renderer refuses it.
  static Texture from_image(SDL_Renderer* renderer, const RgbaImage& image, std::string* error = nullptr);

  SDL_Texture* sdl() const { return texture_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  explicit operator bool() const { return texture_ != nullptr; }

 private:
  struct Deleter {
    void operator()(SDL_Texture* texture) const;
  };
  std::unique_ptr<SDL_Texture, Deleter> texture_;
  int width_ = 0;
  int height_ = 0;
};

using TexturePtr = std::shared_ptr<const Texture>;

}  // namespace qb::platform
