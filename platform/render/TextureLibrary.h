#pragma once

#include "platform/render/Rgba8.h"
#include "platform/render/RgbaImage.h"
#include "platform/render/Texture.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct SDL_Renderer;

namespace spdlog {
class logger;
}

namespace qb::platform {

// Textures made from code (no asset files) or loaded from image files, cached by key until
// clear() or the library goes away. Sizes are in texels (drawn 1:1 = reference units).
//
// Ready-made shapes have their colour baked in and are keyed by their parameters, so asking
// for the same balloon twice returns the same texture. Pass white to get a shape to tint.
class TextureLibrary {
 public:
  TextureLibrary(SDL_Renderer* renderer, spdlog::logger& log);
  ~TextureLibrary();
  TextureLibrary(const TextureLibrary&) = delete;
  TextureLibrary& operator=(const TextureLibrary&) = delete;

  // The cached texture for `key`, or null.
  TexturePtr find(std::string_view key) const;
  // The cached texture for `key`, made on first use by `fill` drawing into a width x height
  // transparent image.
  TexturePtr get_or_make(const std::string& key, int width, int height,
                         const std::function<void(RgbaImage&)>& fill);
  // Uploads the image and caches it under `key` (replacing an older entry).
  TexturePtr add(const std::string& key, const RgbaImage& image);
  // An uncached texture of the image.
  TexturePtr make(const RgbaImage& image) const;  // null (and logged) if the renderer refuses
  // A PNG (or other format SDL_image reads), cached by path. Null with `error` set when the
  // file is missing or not an image.
  TexturePtr load_image(const std::string& path, std::string* error = nullptr);

  TexturePtr circle(int diameter, Rgba8 color = Rgba8::white());
  TexturePtr rounded_box(int width, int height, int radius, Rgba8 color = Rgba8::white());
  TexturePtr ring(int diameter, int thickness, Rgba8 color = Rgba8::white());
  TexturePtr balloon(int width, int height, Rgba8 color = Rgba8::white());
  TexturePtr burst(int size, Rgba8 color = Rgba8::white());
  TexturePtr star(int size, int points = 5, Rgba8 color = Rgba8::white());
  TexturePtr gradient(int width, int height, Rgba8 from, Rgba8 to, bool vertical = true);

  std::size_t size() const { return textures_.size(); }
  void clear() { textures_.clear(); }

 private:
  TexturePtr cached(const std::string& key, const std::function<RgbaImage()>& make_image);

  SDL_Renderer* renderer_;
  spdlog::logger& log_;
  bool keep_pixels_;  // software renderer: textures keep their pixels for fast tinting
  std::unordered_map<std::string, TexturePtr> textures_;
};

}  // namespace qb::platform
