#include "platform/render/SpriteAtlas.h"

#include "platform/render/ProceduralShapes.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace qb::platform {
namespace {

using glm::vec2;

constexpr std::array<int, 13> kLadder{16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024};

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Fills a w x h image from a signed distance function over the unit square scaled to the image
// (p in [0, 1] x [0, 1] across the shorter side; distances in those units).
template <class Sdf>
RgbaImage unit_sdf(int w, int h, Rgba8 color, Sdf sdf) {
  RgbaImage image(w, h);
  const float scale = static_cast<float>(std::min(w, h));
  const vec2 offset{(static_cast<float>(w) - scale) * 0.5f, (static_cast<float>(h) - scale) * 0.5f};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const vec2 p = (vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f} - offset) / scale;
      const float cover = shapes::coverage(sdf(p) * scale);
      if (cover > 0.0f) image.set(x, y, color.with_alpha(to_byte(static_cast<float>(color.a) / 255.0f * cover)));
    }
  }
  return image;
}

float sd_segment(vec2 p, vec2 a, vec2 b) {
  const vec2 pa = p - a;
  const vec2 ba = b - a;
  const float t = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * t);
}

float sd_box(vec2 p, vec2 centre, vec2 half) { return shapes::sd_rounded_box(p, centre, half, 0.0f); }

float sd_poly(vec2 p, std::initializer_list<vec2> points) {
  const std::vector<vec2> v(points);
  return shapes::sd_polygon(p, v);
}

// A loudspeaker facing right, in the left half of the unit square.
float sd_speaker(vec2 p) {
  const float box = sd_box(p, {0.2f, 0.5f}, {0.08f, 0.12f});
  const float cone = sd_poly(p, {{0.2f, 0.38f}, {0.46f, 0.16f}, {0.46f, 0.84f}, {0.2f, 0.62f}});
  return std::min(box, cone);
}

float sd_arc(vec2 p, vec2 centre, float radius, float half_angle, float thickness) {
  const vec2 q = p - centre;
  const float angle = std::atan2(q.y, q.x);
  if (std::fabs(angle) <= half_angle) return std::fabs(glm::length(q) - radius) - thickness * 0.5f;
  const vec2 end_a = centre + radius * vec2{std::cos(half_angle), std::sin(half_angle)};
  const vec2 end_b = centre + radius * vec2{std::cos(half_angle), -std::sin(half_angle)};
  return std::min(glm::length(p - end_a), glm::length(p - end_b)) - thickness * 0.5f;
}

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
      auto ch = [&](std::uint8_t v) { return to_byte(static_cast<float>(v) / 255.0f * shade); };
      image.set(x, y, {ch(color.r), ch(color.g), ch(color.b), to_byte(static_cast<float>(color.a) / 255.0f * cover)});
    }
  }
  return image;
}

Rgba8 quantised(Rgba8 c) {
  auto q = [](std::uint8_t v) { return static_cast<std::uint8_t>((v & 0xF8) | (v >> 5)); };
  return {q(c.r), q(c.g), q(c.b), 255};
}

}  // namespace

SpriteAtlas::SpriteAtlas(SDL_Renderer* renderer, std::size_t cache_entries)
    : renderer_(renderer), cache_(std::max<std::size_t>(cache_entries, 1)) {
  const Painter tinted_circle = [](int w, int h, Rgba8 c) { return shapes::ellipse(w, h, c); };
  define("circle", 1.0f, false, tinted_circle);
  define("square", 1.0f, false, [](int w, int h, Rgba8 c) { return RgbaImage(w, h, c); });
  define("rounded", 1.0f, false, [](int w, int h, Rgba8 c) {
    return shapes::rounded_box(w, h, static_cast<float>(std::min(w, h)) * 0.22f, c);
  });
  define("ring", 1.0f, false, [](int w, int h, Rgba8 c) {
    return shapes::ring(std::min(w, h), static_cast<float>(std::min(w, h)) * 0.14f, c);
  });
  define("balloon", 0.75f, true, [](int w, int h, Rgba8 c) { return shapes::balloon(w, h, c); });
  define("burst", 1.0f, false, [](int w, int, Rgba8 c) { return shapes::burst(w, c); });
  define("star", 1.0f, false, [](int w, int, Rgba8 c) { return shapes::star(w, 5, 0.45f, c); });
  define("coin", 1.0f, true, coin);
  define("check", 1.0f, false, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) {
      return std::min(sd_segment(p, {0.16f, 0.52f}, {0.4f, 0.76f}), sd_segment(p, {0.4f, 0.76f}, {0.84f, 0.26f})) -
             0.075f;
    });
  });
  define("cross", 1.0f, false, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) {
      return std::min(sd_segment(p, {0.2f, 0.2f}, {0.8f, 0.8f}), sd_segment(p, {0.8f, 0.2f}, {0.2f, 0.8f})) - 0.07f;
    });
  });
  define("plus", 1.0f, false, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) {
      return std::min(sd_segment(p, {0.5f, 0.18f}, {0.5f, 0.82f}), sd_segment(p, {0.18f, 0.5f}, {0.82f, 0.5f})) -
             0.07f;
    });
  });
  define("triangle", 1.0f, false, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) { return sd_poly(p, {{0.5f, 0.06f}, {0.96f, 0.92f}, {0.04f, 0.92f}}); });
  });
  define("diamond", 1.0f, false, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) { return sd_poly(p, {{0.5f, 0.02f}, {0.98f, 0.5f}, {0.5f, 0.98f}, {0.02f, 0.5f}}); });
  });
  define("hexagon", 1.0f, false, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) {
      return sd_poly(p, {{0.5f, 0.02f}, {0.92f, 0.26f}, {0.92f, 0.74f}, {0.5f, 0.98f}, {0.08f, 0.74f}, {0.08f, 0.26f}});
    });
  });
  define("heart", 1.0f, false, [](int w, int h, Rgba8 c) { return unit_sdf(w, h, c, sd_heart); });
  define("play", 1.0f, false, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) { return sd_poly(p, {{0.26f, 0.14f}, {0.86f, 0.5f}, {0.26f, 0.86f}}); });
  });
  define("pause", 1.0f, false, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) {
      return std::min(sd_box(p, {0.34f, 0.5f}, {0.1f, 0.34f}), sd_box(p, {0.66f, 0.5f}, {0.1f, 0.34f}));
    });
  });
  // Arrows point along their name, drawn as a head and a shaft.
  const auto arrow = [](vec2 (*turn)(vec2)) {
    return [turn](int w, int h, Rgba8 c) {
      return unit_sdf(w, h, c, [turn](vec2 q) {
        const vec2 p = turn(q);
        const float head = sd_poly(p, {{0.92f, 0.5f}, {0.52f, 0.12f}, {0.52f, 0.88f}});
        return std::min(head, sd_box(p, {0.33f, 0.5f}, {0.23f, 0.11f}));
      });
    };
  };
  define("arrow_right", 1.0f, false, arrow([](vec2 p) { return p; }));
  define("arrow_left", 1.0f, false, arrow([](vec2 p) { return vec2{1.0f - p.x, p.y}; }));
  define("arrow_up", 1.0f, false, arrow([](vec2 p) { return vec2{1.0f - p.y, p.x}; }));
  define("arrow_down", 1.0f, false, arrow([](vec2 p) { return vec2{p.y, p.x}; }));
  define("sound_on", 1.0f, false, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) {
      const float waves = std::min(sd_arc(p, {0.42f, 0.5f}, 0.18f, 0.85f, 0.07f),
                                   sd_arc(p, {0.42f, 0.5f}, 0.34f, 0.85f, 0.07f));
      return std::min(sd_speaker(p), waves);
    });
  });
  define("sound_off", 1.0f, false, [](int w, int h, Rgba8 c) {
    return unit_sdf(w, h, c, [](vec2 p) {
      const float cross = std::min(sd_segment(p, {0.6f, 0.36f}, {0.86f, 0.64f}),
                                   sd_segment(p, {0.86f, 0.36f}, {0.6f, 0.64f})) - 0.045f;
      return std::min(sd_speaker(p), cross);
    });
  });
}

SpriteAtlas::~SpriteAtlas() = default;

void SpriteAtlas::define(std::string name, float aspect, bool bakes_color, Painter painter) {
  cache_.clear();  // a replaced sprite must not show its old textures
  definitions_[std::move(name)] = Definition{aspect > 0.0f ? aspect : 1.0f, bakes_color, std::move(painter)};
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

bool SpriteAtlas::first_miss(std::string_view name) {
  if (known(name) || missed_.find(name) != missed_.end()) return false;
  missed_.emplace(name);
  return true;
}

int SpriteAtlas::ladder_size(float shown) {
  for (int step : kLadder) {
    if (static_cast<float>(step) >= shown) return step;
  }
  return kLadder.back();
}

SpriteAtlas::Lookup SpriteAtlas::get(std::string_view name, glm::vec2 size, Rgba8 color) {
  const auto it = definitions_.find(name);
  if (it == definitions_.end()) return {nullptr, color};
  const Definition& def = it->second;
  // The long side picks the step; the other follows the sprite's own aspect.
  const float long_shown = std::max(size.x, size.y);
  const int side = ladder_size(long_shown);
  const int w = def.aspect >= 1.0f ? side : std::max(1, static_cast<int>(std::lround(static_cast<float>(side) * def.aspect)));
  const int h = def.aspect >= 1.0f ? std::max(1, static_cast<int>(std::lround(static_cast<float>(side) / def.aspect))) : side;
  const Rgba8 baked = def.bakes_color ? quantised(color) : Rgba8::white();
  std::string key;
  key.reserve(name.size() + 24);
  key.append(name).append("@").append(std::to_string(w)).append("x").append(std::to_string(h));
  if (def.bakes_color) key.append("#").append(std::to_string(baked.packed()));
  const Rgba8 tint = def.bakes_color ? Rgba8::white().with_alpha(color.a) : color;
  if (TexturePtr* hit = cache_.find(key)) return {*hit, tint};
  auto texture = std::make_shared<const Texture>(Texture::from_image(renderer_, def.painter(w, h, baked)));
  cache_.insert(key, texture);
  return {texture, tint};
}

}  // namespace qb::platform
