/*
 * Paints named sprites from formulas when they are asked for and keeps the results for reuse. The
 * constructor registers the built-in shapes as painters, functions from a width, a height and a
 * colour to an image, and define() adds or replaces one. get() paints at the size shown, uploads
 * the image as a texture and caches it, while picture() keeps a plain image per name in memory.
 * Most shapes are signed distances, negative inside the shape: min joins two of them, max
 * intersects them, and subtracting a value thickens a line. unit_sdf turns such a distance into
 * smooth-edged pixels.
 */
#include "platform/render/SpriteAtlas.h"

#include "platform/render/ProceduralShapes.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>

namespace qb::platform {
namespace {

using glm::vec2;

constexpr int kMaxSide = 1024;  // texels; larger sprites are drawn scaled up from this

// Clamps before scaling, so values outside 0..1 saturate instead of wrapping round in the byte.
// The added 0.5 rounds to nearest: 0.5 becomes 128.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Fills a w x h image from a signed distance function over the unit square stretched to the image
// (p in [0, 1] x [0, 1]; distances in units of the shorter side).
template <class Sdf>
RgbaImage unit_sdf(int w, int h, Rgba8 color, Sdf sdf) {
  RgbaImage image(w, h);
  const vec2 size{static_cast<float>(w), static_cast<float>(h)};
  // Turns unit distances into pixels for the edge smoothing. On a 200 x 100 image a distance of
  // 0.01 is 1 pixel.
  const float scale = std::min(size.x, size.y);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const vec2 p = vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f} / size;
      const float cover = shapes::coverage(sdf(p) * scale);
      // Coverage goes into alpha only and the colour stays at full strength, so edge pixels do not
      // darken when they are blended.
      if (cover > 0.0f) image.set(x, y, color.with_alpha(to_byte(static_cast<float>(color.a) / 255.0f * cover)));
    }
  }
  return image;
}

// Distance to a line without thickness, so never negative; callers subtract half the stroke width.
// Clamping t to the ends gives round caps. The points a and b must differ, since the squared
// length is a divisor.
float sd_segment(vec2 p, vec2 a, vec2 b) {
  const vec2 pa = p - a;
  const vec2 ba = b - a;
  const float t = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * t);
}

float sd_box(vec2 p, vec2 centre, vec2 half) { return shapes::sd_rounded_box(p, centre, half, 0.0f); }

float sd_poly(vec2 p, std::initializer_list<vec2> points) {
  return shapes::sd_polygon(p, std::span<const vec2>(points.begin(), points.size()));
}

// A loudspeaker facing right, in the left half of the unit square.
float sd_speaker(vec2 p) {
  const float box = sd_box(p, {0.2f, 0.5f}, {0.08f, 0.12f});
  const float cone = sd_poly(p, {{0.2f, 0.38f}, {0.46f, 0.16f}, {0.46f, 0.84f}, {0.2f, 0.62f}});
  return std::min(box, cone);
}

// An arc centred on the +x direction that reaches half_angle to both sides. Beyond those angles
// the nearer end point counts, which rounds the ends. A radius of 0.18 with thickness 0.07 fills
// distances from 0.145 to 0.215.
float sd_arc(vec2 p, vec2 centre, float radius, float half_angle, float thickness) {
  const vec2 q = p - centre;
  const float angle = std::atan2(q.y, q.x);
  if (std::fabs(angle) <= half_angle) return std::fabs(glm::length(q) - radius) - thickness * 0.5f;
  const vec2 end_a = centre + radius * vec2{std::cos(half_angle), std::sin(half_angle)};
  const vec2 end_b = centre + radius * vec2{std::cos(half_angle), -std::sin(half_angle)};
  return std::min(glm::length(p - end_a), glm::length(p - end_b)) - thickness * 0.5f;
}

// Joins two round lobes, a triangle with its tip at the bottom and a middle piece limited to y <=
// 0.44. At x = 0.5 the top edge lies at y = 0.2 while the lobes reach up to 0.14, which leaves the
// notch.
float sd_heart(vec2 p) {
  const float left = shapes::sd_circle(p, {0.3f, 0.36f}, 0.22f);
  const float right = shapes::sd_circle(p, {0.7f, 0.36f}, 0.22f);
  const float point = sd_poly(p, {{0.1f, 0.44f}, {0.9f, 0.44f}, {0.5f, 0.9f}});
  const float middle = sd_poly(p, {{0.3f, 0.2f}, {0.7f, 0.2f}, {0.9f, 0.44f}, {0.1f, 0.44f}});
  return std::min({left, right, point, std::max(middle, p.y - 0.44f)});
}

RgbaImage coin(int w, int h, Rgba8 color) {
  RgbaImage image(w, h);
  const float r = static_cast<float>(std::min(w, h)) * 0.5f;
  const vec2 c{static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      const float d = glm::length(p - c);
      const float cover = shapes::coverage(d - r);
      if (cover <= 0.0f) continue;
      // A darker rim, a lighter face, and a shine at the upper left.
      float shade = d > r * 0.78f ? 0.78f : 1.0f;
      const vec2 n = (p - c) / r;
      shade += 0.25f * std::exp(-glm::dot(n + vec2{0.35f, 0.35f}, n + vec2{0.35f, 0.35f}) * 6.0f);
      // The shine adds up to 0.25, so the shade can exceed 1: a channel of 200 can reach 250,
      // while 230 is held at 255 by to_byte.
      auto ch = [&](std::uint8_t v) { return to_byte(static_cast<float>(v) / 255.0f * shade); };
      image.set(x, y, {ch(color.r), ch(color.g), ch(color.b), to_byte(static_cast<float>(color.a) / 255.0f * cover)});
    }
  }
  return image;
}

RgbaImage mirrored(const RgbaImage& in, bool flip_x, bool flip_y) {
  RgbaImage out(in.width(), in.height());
  for (int y = 0; y < in.height(); ++y) {
    for (int x = 0; x < in.width(); ++x) {
      out.set(flip_x ? in.width() - 1 - x : x, flip_y ? in.height() - 1 - y : y, in.at(x, y));
    }
  }
  return out;
}

// A square picture centred in a w x h image, for shapes that only come square.
RgbaImage centred_square(int w, int h, const RgbaImage& square) {
  // A square that already fits is returned as it is. Otherwise it must not be larger than the
  // target, and an odd remainder goes to the right or bottom: a 7 pixel square in a width of 10
  // leaves 1 column on the left and 2 on the right.
  if (square.width() == w && square.height() == h) return square;
  RgbaImage image(w, h);
  const int ox = (w - square.width()) / 2;
  const int oy = (h - square.height()) / 2;
  for (int y = 0; y < square.height(); ++y) {
    for (int x = 0; x < square.width(); ++x) image.set(x + ox, y + oy, square.at(x, y));
  }
  return image;
}

// The outline of a star with a tip straight up, in the unit square.
std::vector<vec2> star_outline(int points, float inner_ratio) {
  std::vector<vec2> outline;
  constexpr float kTau = 6.28318530718f;
  for (int i = 0; i < points * 2; ++i) {
    // Starts a quarter turn back, which is straight up because y grows downwards. Even steps are
    // tips and odd steps are inner corners, so five points give ten corners 36 degrees apart.
    const float a = -kTau / 4.0f + kTau * static_cast<float>(i) / static_cast<float>(points * 2);
    // The small reduction keeps the tips just inside the image, at radius 0.496.
    const float r = (i % 2 == 0 ? 0.5f : 0.5f * inner_ratio) - 0.004f;
    outline.push_back(vec2{0.5f, 0.5f} + r * vec2{std::cos(a), std::sin(a)});
  }
  return outline;
}

}  // namespace

// Registers the painters without running them; nothing is painted until get() or picture() asks.
// The cache holds at least one entry, even when 0 is passed.
SpriteAtlas::SpriteAtlas(SDL_Renderer* renderer, std::size_t cache_entries)
    : renderer_(renderer), cache_(std::max<std::size_t>(cache_entries, 1)) {
  define("circle", 1.0f, [](int w, int h, Rgba8 c) { return shapes::ellipse(w, h, c); });
  define("square", 1.0f, [](int w, int h, Rgba8 c) { return RgbaImage(w, h, c); });
  define("rounded", 1.0f, [](int w, int h, Rgba8 c) {
    return shapes::rounded_box(w, h, static_cast<float>(std::min(w, h)) * 0.22f, c);
  });
  define("ring", 1.0f, [](int w, int h, Rgba8 c) {
    // Fills distances from 0.36 to 0.5 around the centre, so the outer edge just touches the image
    // border.
    return unit_sdf(w, h, c, [](vec2 p) { return std::fabs(glm::length(p - vec2{0.5f}) - 0.43f) - 0.07f; });
  });
  define("balloon", 0.75f, [](int w, int h, Rgba8 c) { return shapes::balloon(w, h, c); });
  define("burst", 1.0f, [](int w, int h, Rgba8 c) { return centred_square(w, h, shapes::burst(std::min(w, h), c)); });
  define("star", 1.0f, [](int w, int h, Rgba8 c) {
    // The corners are worked out once per image and not for each pixel. Capturing them by
    // reference works because unit_sdf has finished before this painter returns.
    const std::vector<vec2> outline = star_outline(5, 0.45f);
    return unit_sdf(w, h, c, [&outline](vec2 p) { return shapes::sd_polygon(p, outline); });
  });
  define("coin", 1.0f, [](int w, int h, Rgba8 c) { return centred_square(w, h, coin(std::min(w, h), std::min(w, h), c)); });
  define("check", 1.0f, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) {
      return std::min(sd_segment(p, {0.16f, 0.52f}, {0.4f, 0.76f}), sd_segment(p, {0.4f, 0.76f}, {0.84f, 0.26f})) -
             0.075f;
    });
  });
  define("cross", 1.0f, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) {
      return std::min(sd_segment(p, {0.2f, 0.2f}, {0.8f, 0.8f}), sd_segment(p, {0.8f, 0.2f}, {0.2f, 0.8f})) - 0.07f;
    });
  });
  define("plus", 1.0f, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) {
      return std::min(sd_segment(p, {0.5f, 0.18f}, {0.5f, 0.82f}), sd_segment(p, {0.18f, 0.5f}, {0.82f, 0.5f})) -
             0.07f;
    });
  });
  define("triangle", 1.0f, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) { return sd_poly(p, {{0.5f, 0.06f}, {0.96f, 0.92f}, {0.04f, 0.92f}}); });
  });
  define("diamond", 1.0f, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) { return sd_poly(p, {{0.5f, 0.02f}, {0.98f, 0.5f}, {0.5f, 0.98f}, {0.02f, 0.5f}}); });
  });
  define("hexagon", 1.0f, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) {
      return sd_poly(p, {{0.5f, 0.02f}, {0.92f, 0.26f}, {0.92f, 0.74f}, {0.5f, 0.98f}, {0.08f, 0.74f}, {0.08f, 0.26f}});
    });
  });
  define("heart", 1.0f, [](int w, int h, Rgba8 c) { return unit_sdf(w, h, c, sd_heart); });
  define("play", 1.0f, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) { return sd_poly(p, {{0.26f, 0.14f}, {0.86f, 0.5f}, {0.26f, 0.86f}}); });
  });
  define("pause", 1.0f, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) {
      return std::min(sd_box(p, {0.34f, 0.5f}, {0.1f, 0.34f}), sd_box(p, {0.66f, 0.5f}, {0.1f, 0.34f}));
    });
  });
  // Arrows point along their name, drawn as a head and a shaft.
  const auto arrow = [](vec2 (*turn)(vec2)) {
    // The painter outlives the constructor, so it keeps turn by value. turn maps a pixel of the
    // finished picture back to the arrow that points right, so one drawing serves all four
    // directions.
    return [turn](int w, int h, Rgba8 c) {
      return unit_sdf(w, h, c, [turn](vec2 q) {
        const vec2 p = turn(q);
        const float head = sd_poly(p, {{0.92f, 0.5f}, {0.52f, 0.12f}, {0.52f, 0.88f}});
        // The shaft runs from x 0.10 to 0.56 and so overlaps the head, which starts at 0.52;
        // without the overlap a faint seam could show.
        return std::min(head, sd_box(p, {0.33f, 0.5f}, {0.23f, 0.11f}));
      });
    };
  };
  define("arrow_right", 1.0f, arrow([](vec2 p) { return p; }));
  define("arrow_left", 1.0f, arrow([](vec2 p) { return vec2{1.0f - p.x, p.y}; }));
  // The tip of the upward arrow, (0.5, 0.08), maps to (0.92, 0.5), the tip of the one pointing
  // right.
  define("arrow_up", 1.0f, arrow([](vec2 p) { return vec2{1.0f - p.y, p.x}; }));
  define("arrow_down", 1.0f, arrow([](vec2 p) { return vec2{p.y, p.x}; }));
  define("sound_on", 1.0f, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) {
      const float waves = std::min(sd_arc(p, {0.42f, 0.5f}, 0.18f, 0.85f, 0.07f),
                                   sd_arc(p, {0.42f, 0.5f}, 0.34f, 0.85f, 0.07f));
      return std::min(sd_speaker(p), waves);
    });
  });
  define("sound_off", 1.0f, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) {
      const float cross = std::min(sd_segment(p, {0.6f, 0.36f}, {0.86f, 0.64f}),
                                   sd_segment(p, {0.86f, 0.36f}, {0.6f, 0.64f})) - 0.045f;
      return std::min(sd_speaker(p), cross);
    });
  });
}

SpriteAtlas::~SpriteAtlas() = default;

// Adds a sprite or replaces the one with the same name, dropping the cached results of every
// sprite, so define sprites up front and not between draws. An aspect that is not positive becomes
// 1.
void SpriteAtlas::define(std::string name, float aspect, Painter painter) {
  cache_.clear();  // a replaced sprite must not show its old textures
  pictures_.clear();
  definitions_[std::move(name)] = Definition{aspect > 0.0f ? aspect : 1.0f, std::move(painter)};
}

bool SpriteAtlas::known(std::string_view name) const { return definitions_.find(name) != definitions_.end(); }

float SpriteAtlas::aspect(std::string_view name) const {
  const auto it = definitions_.find(name);
  return it == definitions_.end() ? 1.0f : it->second.aspect;
}

std::vector<std::string> SpriteAtlas::names() const {
  std::vector<std::string> out;
  for (const auto& [name, def] : definitions_) out.push_back(name);
  return out;
}

// True only the first time an unknown name is asked about. A known name gives false and is not
// remembered, so a later call cannot count it as a miss.
bool SpriteAtlas::first_miss(std::string_view name) {
  if (known(name) || missed_.find(name) != missed_.end()) return false;
  missed_.emplace(name);
  return true;
}

// Rounds to whole texels, so sizes that differ by a fraction can share a texture. A size of 0
// gives 1 and 5000 gives 1024. get() limits the two sides separately, so 2048 x 1024 is painted as
// 1024 x 1024.
int SpriteAtlas::texture_side(float shown) {
  return std::clamp(static_cast<int>(std::lround(shown)), 1, kMaxSide);
}

SpriteAtlas::Lookup SpriteAtlas::get(std::string_view name, glm::vec2 size, Rgba8 color, bool flip_x, bool flip_y) {
  const auto it = definitions_.find(name);
  if (it == definitions_.end()) return {nullptr, color};
  const int w = texture_side(size.x);
  const int h = texture_side(size.y);
  // Transparency is kept out of both the painting and the key and is returned as the tint, so a
  // sprite that fades reuses one texture instead of filling the cache with one per alpha step.
  const Rgba8 opaque = color.with_alpha(255);
  std::string key;
  key.reserve(name.size() + 32);
  // The key must name everything that changes the pixels: name, size, colour and flips. Anything
  // new that affects the painting has to be added here, or a texture painted for other settings
  // would be returned.
  key.append(name).append("@").append(std::to_string(w)).append("x").append(std::to_string(h)).append("#");
  key.append(std::to_string(opaque.packed()));
  if (flip_x) key.append("x");
  if (flip_y) key.append("y");
  const Rgba8 tint = Rgba8::white().with_alpha(color.a);
  if (TexturePtr* hit = cache_.find(key)) return {*hit, tint};
  RgbaImage image = it->second.painter(w, h, opaque);
  // Flipping is done in the image itself, so a flipped sprite has a cache entry of its own.
  if (flip_x || flip_y) image = mirrored(image, flip_x, flip_y);
  auto texture = std::make_shared<const Texture>(Texture::from_image(renderer_, image));
  cache_.insert(key, texture);
  return {texture, tint};
}

std::shared_ptr<const RgbaImage> SpriteAtlas::picture(std::string_view name) {
  const auto it = definitions_.find(name);
  if (it == definitions_.end()) return nullptr;
  if (const auto hit = pictures_.find(name); hit != pictures_.end()) return hit->second;
  constexpr int kPictureHeight = 128;
  const int h = kPictureHeight;
  // The height is fixed and the width follows the aspect, so the balloon at 0.75 comes out as 96 x
  // 128. The lower limit of 8 keeps very narrow sprites from shrinking to nothing.
  const int w = std::clamp(static_cast<int>(std::lround(static_cast<float>(h) * it->second.aspect)), 8, kMaxSide);
  auto image = std::make_shared<const RgbaImage>(it->second.painter(w, h, Rgba8::white()));
  // Kept under its name until the next define(). The caller shares ownership, so an image it still
  // holds stays valid after the map is cleared.
  pictures_.emplace(std::string(name), image);
  return image;
}

}  // namespace qb::platform
