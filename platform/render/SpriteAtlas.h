#pragma once
#ifndef QB_INTERNALS_RENDER
#error "platform/render/SpriteAtlas.h is private to platform/render: draw through SceneRenderer and the render components"
#endif

#include "platform/render/LruCache.h"
#include "platform/render/Rgba8.h"
#include "platform/render/RgbaImage.h"
#include "platform/render/Texture.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Renderer;

namespace qb::platform {

// The procedural sprites the UI and the world know by name ("circle", "balloon", "star", "check",
// "sound_on", ...). Each is drawn from code at the whole-unit size it is shown and in its colour,
// and kept in an LRU cache: drawn 1:1 without tinting, the software renderer blits it on its fast
// path (scaled or tinted copies cost ten times as much). Only the alpha is left to the draw.
class SpriteAtlas {
 public:
  struct Lookup {
    TexturePtr texture;  // null for unknown names; texture size == the asked size in whole units
    Rgba8 tint;          // what to draw the texture with: white with the colour's alpha
  };
  // Draws a sprite filling a width x height image (stretched to it) in an opaque colour.
  using Painter = std::function<RgbaImage(int width, int height, Rgba8 color)>;

  SpriteAtlas(SDL_Renderer* renderer, std::size_t cache_entries = 512);
  ~SpriteAtlas();
  SpriteAtlas(const SpriteAtlas&) = delete;
  SpriteAtlas& operator=(const SpriteAtlas&) = delete;

  bool known(std::string_view name) const;
  // Width over height of the sprite's picture; 1 for unknown names.
  float aspect(std::string_view name) const;
  // The texture to draw `name` at `size` reference units (rounded to whole units) in `color`,
  // mirrored as asked.
  Lookup get(std::string_view name, glm::vec2 size, Rgba8 color, bool flip_x = false, bool flip_y = false);
  // The sprite's picture in white on the CPU, 128 texels tall, for surfaces in 3D that tint it
  // (a material's texture); null for unknown names.
  std::shared_ptr<const RgbaImage> picture(std::string_view name);
  // Adds or replaces a sprite (games with a shape of their own).
  void define(std::string name, float aspect, Painter painter);
  std::vector<std::string> names() const;
  // True the first time `name` is asked for and unknown, so callers warn once per name.
  bool first_miss(std::string_view name);

  // The texture side for a shown side: whole units, at least 1, at most 1024.
  static int texture_side(float shown);
  std::size_t cached() const { return cache_.size(); }

 private:
  struct Definition {
    float aspect = 1.0f;
    Painter painter;
  };

  SDL_Renderer* renderer_;
  std::map<std::string, Definition, std::less<>> definitions_;
  LruCache<std::string, TexturePtr> cache_;
  std::set<std::string, std::less<>> missed_;
  std::map<std::string, std::shared_ptr<const RgbaImage>, std::less<>> pictures_;
};

}  // namespace qb::platform
