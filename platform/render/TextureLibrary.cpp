/*
 * Makes and caches textures for shapes, generated images and image files in one map from string
 * key to shared texture. The shape methods build a key from their parameters and call cached(),
 * which runs the generator on a miss and passes the image to add(); add() uploads it through
 * make() and stores the result. load_image() does its own lookup and decoding, then joins at
 * add(). A texture handed out outlives clear() or a replaced entry while a caller still holds it.
 */
#include "platform/render/TextureLibrary.h"

#include "platform/render/ProceduralShapes.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>

namespace qb::platform {
namespace {

// Shapes larger than this are refused: they would not fit the canvas and could exhaust memory.
constexpr int kMaxShapeSide = 4096;

// Padded to eight digits, so 0xff becomes 000000ff; buf has room for that and the terminator.
std::string hex(Rgba8 c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(c.packed()));
  return buf;
}

// 5000 becomes 4096 and -3 becomes 0. Shape keys use the sizes as asked, so 5000 and 6000 make two
// entries of equal size.
int side(int v) { return std::clamp(v, 0, kMaxShapeSide); }

}  // namespace

namespace {

bool is_software(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

}  // namespace

// The renderer is asked once here, as it stays the same for the library's life. Neither renderer
// nor log is owned; both must outlive the library.
TextureLibrary::TextureLibrary(SDL_Renderer* renderer, spdlog::logger& log)
    : renderer_(renderer), log_(log), keep_pixels_(is_software(renderer)) {}

TextureLibrary::~TextureLibrary() = default;

TexturePtr TextureLibrary::find(std::string_view key) const {
  const auto it = textures_.find(std::string(key));
  return it == textures_.end() ? nullptr : it->second;
}

TexturePtr TextureLibrary::make(const RgbaImage& image) const {
  std::string error;
  Texture texture = Texture::from_image(renderer_, image, &error, keep_pixels_);
  if (!texture) {
    log_.error("render: {}", error);
  }
  return texture ? std::make_shared<const Texture>(std::move(texture)) : nullptr;
}

// A null from make() is stored too, so cached() does not retry that key until it is replaced or
// cleared.
TexturePtr TextureLibrary::add(const std::string& key, const RgbaImage& image) {
  TexturePtr texture = make(image);
  textures_[key] = texture;
  return texture;
}

TexturePtr TextureLibrary::cached(const std::string& key, const std::function<RgbaImage()>& make_image) {
  if (auto it = textures_.find(key); it != textures_.end()) {
    return it->second;
  }
  return add(key, make_image());
}

// The key alone decides a hit: a second call with another size gets the first texture.
TexturePtr TextureLibrary::get_or_make(const std::string& key, int width, int height,
                                       const std::function<void(RgbaImage&)>& fill) {
  return cached(key, [&] {
    RgbaImage image(side(width), side(height));
    fill(image);
    return image;
  });
}

TexturePtr TextureLibrary::load_image(const std::string& path, std::string* error) {
  const std::string key = "file:" + path;
  if (auto it = textures_.find(key); it != textures_.end()) {
    return it->second;
  }
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (loaded == nullptr) {
    const std::string message = "cannot load image '" + path + "': " + IMG_GetError();
    log_.warn("render: {}", message);
    if (error != nullptr) {
      *error = message;
    }
    return nullptr;
  }
  // RGBA32 means bytes in R, G, B, A order on either endianness, which is how from_image() reads
  // the pixels.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (rgba == nullptr) {
    if (error != nullptr) {
      *error = std::string("cannot convert image '") + path + "': " + SDL_GetError();
    }
    return nullptr;
  }
  RgbaImage image(rgba->w, rgba->h);
  for (int y = 0; y < rgba->h; ++y) {
    // Row by row because pitch may include padding: a 3-texel row holds 12 bytes, but rows may sit
    // 16 apart.
    std::copy_n(static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch, rgba->w * 4,
                image.data() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
  }
  SDL_FreeSurface(rgba);
  return add(key, image);
}

TexturePtr TextureLibrary::circle(int diameter, Rgba8 color) {
  return cached("circle:" + std::to_string(diameter) + ":" + hex(color),
                [&] { return shapes::circle(side(diameter), color); });
}

// The separators keep 1 by 23 and 12 by 3 from giving the same key.
TexturePtr TextureLibrary::rounded_box(int width, int height, int radius, Rgba8 color) {
  return cached(
      "rbox:" + std::to_string(width) + "x" + std::to_string(height) + ":" + std::to_string(radius) + ":" +
          hex(color),
      [&] { return shapes::rounded_box(side(width), side(height), static_cast<float>(radius), color); });
}

TexturePtr TextureLibrary::ring(int diameter, int thickness, Rgba8 color) {
  return cached("ring:" + std::to_string(diameter) + ":" + std::to_string(thickness) + ":" + hex(color),
                [&] { return shapes::ring(side(diameter), static_cast<float>(thickness), color); });
}

TexturePtr TextureLibrary::balloon(int width, int height, Rgba8 color) {
  return cached("balloon:" + std::to_string(width) + "x" + std::to_string(height) + ":" + hex(color),
                [&] { return shapes::balloon(side(width), side(height), color); });
}

TexturePtr TextureLibrary::burst(int size, Rgba8 color) {
  return cached("burst:" + std::to_string(size) + ":" + hex(color),
                [&] { return shapes::burst(side(size), color); });
}

// The fixed 0.45 is the same for each star, so the key leaves it out.
TexturePtr TextureLibrary::star(int size, int points, Rgba8 color) {
  return cached("star:" + std::to_string(size) + ":" + std::to_string(points) + ":" + hex(color),
                [&] { return shapes::star(side(size), points, 0.45f, color); });
}

// Direction is part of the key, as the same two colours make a different image each way.
TexturePtr TextureLibrary::gradient(int width, int height, Rgba8 from, Rgba8 to, bool vertical) {
  return cached("gradient:" + std::to_string(width) + "x" + std::to_string(height) + ":" + hex(from) + ":" +
                    hex(to) + (vertical ? ":v" : ":h"),
                [&] { return shapes::gradient(side(width), side(height), from, to, vertical); });
}

}  // namespace qb::platform
