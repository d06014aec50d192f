#pragma once

#include "platform/render/LruCache.h"
#include "platform/render/Rgba8.h"
#include "platform/render/RgbaImage.h"
#include "platform/render/Texture.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Renderer;

namespace qb::platform {

// The procedural sprites the UI and the world know by name ("circle", "balloon", "star", "check",
// "sound_on", ...). Each is drawn from code at about the size it is shown, rounded up a ladder of
// sizes so that growing and shrinking sprites reuse a few textures, and kept in an LRU cache.
//
// Most sprites are white shapes tinted when drawn. A few have shading of their own ("balloon",
// "coin"); those bake the colour in (rounded to 5 bits a channel) and are drawn with the alpha only.
class SpriteAtlas {
 public:
  struct Lookup {
    TexturePtr texture;  // null for unknown names
    Rgba8 tint;          // what to draw the texture with
  };
  // Draws a sprite of the given pixel size and baked colour (white for tinted sprites).
  using Painter = std::function<RgbaImage(int width, int height, Rgba8 color)>;

  SpriteAtlas(SDL_Renderer* renderer, std::size_t cache_entries = 192);
  ~SpriteAtlas();
  SpriteAtlas(const SpriteAtlas&) = delete;
  SpriteAtlas& operator=(const SpriteAtlas&) = delete;

  bool known(std::string_view name) const;
  // Width over height of the sprite's picture; 1 for unknown names.
  float aspect(std::string_view name) const;
  // The texture to draw `name` at about `size` reference units with colour `color`.
  Lookup get(std::string_view name, glm::vec2 size, Rgba8 color);
  // Adds or replaces a sprite (games with a shape of their own).
  void define(std::string name, float aspect, bool bakes_color, Painter painter);
  std::vector<std::string> names() const;
  // True the first time `name` is asked for and unknown, so callers warn once per name.
  bool first_miss(std::string_view name);

  // The texture side for a shown side: the next step of 16, 24, 32, 48, ... up to 1024.
  static int ladder_size(float shown);
  std::size_t cached() const { return cache_.size(); }

 private:
  struct Definition {
    float aspect = 1.0f;
    bool bakes_color = false;
    Painter painter;
  };

  SDL_Renderer* renderer_;
  std::map<std::string, Definition, std::less<>> definitions_;
  LruCache<std::string, TexturePtr> cache_;
  std::set<std::string, std::less<>> missed_;
};

}  // namespace qb::platform
