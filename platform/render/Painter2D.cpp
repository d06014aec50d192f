/*
 * Turns 2D shape calls into SDL renderer calls. Boxes are snapped to whole units and cut into
 * pieces that do not overlap, so a translucent colour blends once per pixel; their curved parts
 * are copied from small textures kept in a cache by shape and RGB, with alpha applied at draw
 * time. Lines and very large ellipses become convex polygons, which are drawn as a solid inside
 * plus a fading rim. Draw colour, blend mode and texture mods are state that outlives a call, so
 * each path sets what it needs before drawing.
 */
#include "platform/render/Painter2D.h"

#include "platform/render/ProceduralShapes.h"

#include <SDL2/SDL.h>
#include <spdlog/logger.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qb::platform {
namespace {

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
int snap(float v) { return static_cast<int>(std::lround(v)); }

// Alpha is left out on purpose of the key: one texture then serves every opacity of a colour.
// {220, 40, 40} packs to 0xDC2828.
std::uint32_t rgb_of(Rgba8 c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

SDL_Vertex vertex(glm::vec2 p, Rgba8 c) { return SDL_Vertex{{p.x, p.y}, {c.r, c.g, c.b, c.a}, {0.0f, 0.0f}}; }

// The widest miter allowed at sharp polygon corners, in multiples of the fringe half-width.
constexpr float kMaxMiter = 4.0f;
// Ellipses wider or taller than this are drawn as polygons rather than cached textures.
constexpr int kMaxShapeTexture = 512;

}  // namespace

// Multiplying before each mix makes the order of fields count, so 20 by 40 and 40 by 20 hash
// differently. Going through 32-bit unsigned first keeps a negative int from being sign-extended.
std::size_t Painter2D::ShapeKeyHash::operator()(const ShapeKey& k) const {
  std::size_t h = static_cast<std::size_t>(k.kind);
  for (std::uint64_t v : {std::uint64_t(std::uint32_t(k.width)), std::uint64_t(std::uint32_t(k.height)),
                          std::uint64_t(std::uint32_t(k.radius)), std::uint64_t(std::uint32_t(k.thickness)),
                          std::uint64_t(k.rgb)}) {
    h = h * 1000003u ^ std::hash<std::uint64_t>{}(v);
  }
  return h;
}

Painter2D::Painter2D(SDL_Renderer* renderer, std::size_t shape_cache_entries, spdlog::logger& log)
    : renderer_(renderer), log_(log), software_(false), shapes_(shape_cache_entries) {
  SDL_RendererInfo info{};
  // If the query fails the flag stays false, and draw_texture() then leaves tinting and rotation
  // to SDL.
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Painter2D::~Painter2D() = default;

// Callers finish with the returned reference before they ask for another shape, since an insert
// into the bounded cache may drop older entries. They must also test the texture, because a failed
// one is returned as well.
const Texture& Painter2D::shape(const ShapeKey& key) {
  if (Texture* hit = shapes_.find(key)) {
    return *hit;
  }
  const Rgba8 rgb{static_cast<std::uint8_t>(key.rgb >> 16), static_cast<std::uint8_t>(key.rgb >> 8),
                  static_cast<std::uint8_t>(key.rgb), 255};
  RgbaImage image;
  switch (key.kind) {
    case ShapeKind::Ellipse:
      image = shapes::ellipse(key.width, key.height, rgb);
      break;
    case ShapeKind::Shadow:
      // thickness = blur; the caster sits inset by half the blur (rounded up).
      image =
          shapes::rounded_box_shadow(key.width, key.height, static_cast<float>((key.thickness + 1) / 2),
                                     static_cast<float>(key.radius), static_cast<float>(key.thickness), rgb);
      break;
    case ShapeKind::Outline:
      image = shapes::rounded_box_outline(key.width, key.height, static_cast<float>(key.radius),
                                          static_cast<float>(key.thickness), rgb);
      break;
  }
  std::string error;
  Texture texture = Texture::from_image(renderer_, image, &error);
  if (!texture) {
    log_.error("render: shape {}x{}: {}", key.width, key.height, error);
  }
  // A texture that could not be made is stored too, so the same shape is not rebuilt and logged
  // again on every draw while its entry lasts.
  return shapes_.insert(key, std::move(texture));
}

void Painter2D::set_fill(Rgba8 color) {
  // Opaque fills overwrite: the software renderer fills far faster without blending.
  SDL_SetRenderDrawBlendMode(renderer_, color.opaque() ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
}

// Paints with whatever set_fill() left in the renderer, so that call must come first. Bands that
// have shrunk to nothing are dropped here, such as the sides of a pill whose height is twice its
// radius, which spares callers the check.
void Painter2D::fill_int_rect(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) {
    return;
  }
  const SDL_Rect r{x, y, w, h};
  SDL_RenderFillRect(renderer_, &r);
}

// Copies texels one to one: the same size serves for source and destination, so nothing is scaled
// or filtered.
void Painter2D::blit(const Texture& texture, int sx, int sy, int w, int h, int dx, int dy) {
  if (!texture || w <= 0 || h <= 0) {
    return;
  }
  const SDL_Rect src{sx, sy, w, h};
  const SDL_Rect dst{dx, dy, w, h};
  SDL_RenderCopy(renderer_, texture.sdl(), &src, &dst);
}

void Painter2D::stretch(const Texture& texture, int sx, int sy, int sw, int sh, int dx, int dy, int dw,
                        int dh) {
  if (!texture || dw <= 0 || dh <= 0) {
    return;
  }
  const SDL_Rect src{sx, sy, sw, sh};
  const SDL_Rect dst{dx, dy, dw, dh};
  SDL_RenderCopy(renderer_, texture.sdl(), &src, &dst);
}

// The rectangle {100, 100, 300, 200} with radius 20 and blur 16 gives a spill of 8, an outer box
// from 92, 92 to 408, 308, corner tiles of 36 and a 73 by 73 texture.
void Painter2D::fill_rounded_shadow(const Rect& rect, float radius, float blur, Rgba8 color) {
  if (color.a == 0) {
    return;
  }
  const int b = std::clamp(snap(blur), 1, 256);
  // Must equal the inset that shape() uses for a shadow, or the fade would shift against the
  // rectangle's edge. Blurs of 15 and 16 both give 8.
  const int spill = (b + 1) / 2;  // how far the shadow reaches past the rectangle
  const int x0 = snap(rect.x) - spill;
  const int y0 = snap(rect.y) - spill;
  const int x1 = snap(rect.right()) + spill;
  const int y1 = snap(rect.bottom()) + spill;
  const int w = x1 - x0;
  const int h = y1 - y0;
  // Taking the spill off both sides leaves the snapped rectangle itself, so this rejects one that
  // is empty.
  if (w <= 2 * spill || h <= 2 * spill) {
    return;
  }
  const int r = std::clamp(snap(radius), 0, (std::min(w, h) - 2 * spill) / 2);
  // Nine slices: corner tiles of side c hold the curve and the whole fade; one texel row and
  // column in the middle of the texture is the straight-edge fade, stretched along the sides.
  const int c = r + 2 * spill;
  // Two corner tiles and the middle texel do not fit, so the shadow is made at its exact size. A
  // 10 by 10 box with blur 30 is 40 wide, while the slices would need 69.
  if (w < 2 * c + 1 || h < 2 * c + 1) {
    const Texture& whole = shape({ShapeKind::Shadow, w, h, r, b, rgb_of(color)});
    if (!whole) {
      return;
    }
    SDL_SetTextureColorMod(whole.sdl(), 255, 255, 255);
    SDL_SetTextureAlphaMod(whole.sdl(), color.a);
    blit(whole, 0, 0, w, h, x0, y0);
    return;
  }
  // The size does not depend on the rectangle, so panels of any larger size share this texture.
  // Being odd, it leaves texel c free between the tiles, which is why the right and lower tiles
  // start at c + 1.
  const int side = 2 * c + 1;
  const Texture& tex = shape({ShapeKind::Shadow, side, side, r, b, rgb_of(color)});
  if (!tex) {
    return;
  }
  // The RGB is already in the texels, so the colour mod must be white or it would be applied
  // twice. The alpha mod is set on each use because the last user may have had another opacity.
  SDL_SetTextureColorMod(tex.sdl(), 255, 255, 255);
  SDL_SetTextureAlphaMod(tex.sdl(), color.a);
  blit(tex, 0, 0, c, c, x0, y0);
  blit(tex, c + 1, 0, c, c, x1 - c, y0);
  blit(tex, 0, c + 1, c, c, x0, y1 - c);
  blit(tex, c + 1, c + 1, c, c, x1 - c, y1 - c);
  stretch(tex, c, 0, 1, c, x0 + c, y0, w - 2 * c, c);
  stretch(tex, c, c + 1, 1, c, x0 + c, y1 - c, w - 2 * c, c);
  stretch(tex, 0, c, c, 1, x0, y0 + c, c, h - 2 * c);
  stretch(tex, c + 1, c, c, 1, x1 - c, y0 + c, c, h - 2 * c);
  // Corner tiles reach past the whole fade, so what remains in the middle has the full colour and
  // can be a plain fill.
  set_fill(color);
  fill_int_rect(x0 + c, y0 + c, w - 2 * c, h - 2 * c);
}

void Painter2D::fill_rect(const Rect& rect, Rgba8 color) {
  if (color.a == 0) {
    return;
  }
  const int x0 = snap(rect.x);
  const int y0 = snap(rect.y);
  set_fill(color);
  // Both edges are snapped and the size follows from them, so neighbours sharing an edge meet
  // without a gap: x 10.4 and width 5.4 fill 10 to 16, and a box starting at 15.8 begins at 16.
  fill_int_rect(x0, y0, snap(rect.right()) - x0, snap(rect.bottom()) - y0);
}

void Painter2D::fill_rounded_rect(const Rect& rect, float radius, Rgba8 color) {
  if (color.a == 0) {
    return;
  }
  const int x0 = snap(rect.x);
  const int y0 = snap(rect.y);
  const int x1 = snap(rect.right());
  const int y1 = snap(rect.bottom());
  const int w = x1 - x0;
  const int h = y1 - y0;
  if (w <= 0 || h <= 0) {
    return;
  }
  const int r = std::clamp(snap(radius), 0, std::min(w, h) / 2);
  set_fill(color);
  if (r == 0) {
    fill_int_rect(x0, y0, w, h);
    return;
  }
  // Three bands cover everything but the corner squares, which come from one disc texture.
  fill_int_rect(x0 + r, y0, w - 2 * r, h);
  // For {100, 100, 300, 200} and radius 40 the middle band is x 140 to 360 at full height, and the
  // side bands run from y 140 to 260. An overlap would show as a darker or lighter seam in
  // translucent colours.
  fill_int_rect(x0, y0 + r, r, h - 2 * r);
  fill_int_rect(x1 - r, y0 + r, r, h - 2 * r);
  // The disc depends on radius and RGB alone, so boxes of different sizes share it; each corner
  // takes the quarter that faces it.
  const Texture& disc = shape({ShapeKind::Ellipse, 2 * r, 2 * r, 0, 0, rgb_of(color)});
  if (!disc) {
    return;
  }
  SDL_SetTextureColorMod(disc.sdl(), 255, 255, 255);
  SDL_SetTextureAlphaMod(disc.sdl(), color.a);
  blit(disc, 0, 0, r, r, x0, y0);
  blit(disc, r, 0, r, r, x1 - r, y0);
  blit(disc, 0, r, r, r, x0, y1 - r);
  blit(disc, r, r, r, r, x1 - r, y1 - r);
}

void Painter2D::stroke_rounded_rect(const Rect& rect, float radius, float width, Rgba8 color) {
  if (color.a == 0 || width <= 0.0f) {
    return;
  }
  const int x0 = snap(rect.x);
  const int y0 = snap(rect.y);
  const int x1 = snap(rect.right());
  const int y1 = snap(rect.bottom());
  const int w = x1 - x0;
  const int h = y1 - y0;
  if (w <= 0 || h <= 0) {
    return;
  }
  const int half = std::min(w, h) / 2;
  const int r = std::clamp(snap(radius), 0, half);
  // A border is at least one unit wide however thin the request, and at most half the shorter
  // side, where opposite sides meet.
  const int t = std::clamp(snap(width), 1, std::max(half, 1));
  // Corner squares of side c hold the curved part; straight bands run between them.
  const int c = std::max(r, t);
  set_fill(color);
  fill_int_rect(x0 + c, y0, w - 2 * c, t);
  fill_int_rect(x0 + c, y1 - t, w - 2 * c, t);
  fill_int_rect(x0, y0 + c, t, h - 2 * c);
  fill_int_rect(x1 - t, y0 + c, t, h - 2 * c);
  if (c == 0) {
    return;
  }
  // The four corners are packed together with no straight part between them. With radius 8 and
  // width 30 the side c is 30, so the texture is 60 by 60 and the inner corner is square.
  const Texture& corner = shape({ShapeKind::Outline, 2 * c, 2 * c, r, t, rgb_of(color)});
  if (!corner) {
    return;
  }
  SDL_SetTextureColorMod(corner.sdl(), 255, 255, 255);
  SDL_SetTextureAlphaMod(corner.sdl(), color.a);
  blit(corner, 0, 0, c, c, x0, y0);
  blit(corner, c, 0, c, c, x1 - c, y0);
  blit(corner, 0, c, c, c, x0, y1 - c);
  blit(corner, c, c, c, c, x1 - c, y1 - c);
}

void Painter2D::fill_circle(glm::vec2 centre, float radius, Rgba8 color) {
  fill_ellipse(centre, {radius, radius}, color);
}

void Painter2D::fill_ellipse(glm::vec2 centre, glm::vec2 radii, Rgba8 color) {
  const int w = snap(radii.x * 2.0f);
  const int h = snap(radii.y * 2.0f);
  if (color.a == 0 || w <= 0 || h <= 0) {
    return;
  }
  if (w > kMaxShapeTexture || h > kMaxShapeTexture) {
    // Too big to cache as a texture (think of a circle growing over the screen): an outline
    // fine enough that its edge segments stay a few units long.
    const float perimeter = std::numbers::pi_v<float> * (radii.x + radii.y);
    // A circle of radius 257 gets 269 segments of about 6 units. Radius 1500 meets the cap of 512,
    // with segments of about 18 units that still stray from the true curve by only some 0.03.
    const int segments = std::clamp(static_cast<int>(perimeter / 6.0f), 32, 512);
    // A separate buffer is needed: fill_convex_polygon() clears polygon_ before it reads its
    // input, so an outline built there would be lost.
    std::vector<glm::vec2> outline(static_cast<std::size_t>(segments));
    for (int i = 0; i < segments; ++i) {
      const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
      outline[static_cast<std::size_t>(i)] = centre + radii * glm::vec2(std::cos(a), std::sin(a));
    }
    fill_convex_polygon(outline, color);
    return;
  }
  const Texture& tex = shape({ShapeKind::Ellipse, w, h, 0, 0, rgb_of(color)});
  if (!tex) {
    return;
  }
  SDL_SetTextureColorMod(tex.sdl(), 255, 255, 255);
  SDL_SetTextureAlphaMod(tex.sdl(), color.a);
  blit(tex, 0, 0, w, h, snap(centre.x - static_cast<float>(w) * 0.5f),
       snap(centre.y - static_cast<float>(h) * 0.5f));
}

void Painter2D::draw_line(glm::vec2 from, glm::vec2 to, float width, Rgba8 color) {
  const glm::vec2 d = to - from;
  const float len = glm::length(d);
  if (len <= 0.0f || width <= 0.0f || color.a == 0) {
    return;
  }
  // A line of width 0.4 and alpha 200 is drawn one unit wide with alpha 80, so thin lines stay
  // even instead of breaking up.
  if (width < 1.0f) {
    color.a = static_cast<std::uint8_t>(static_cast<float>(color.a) * width + 0.5f);
    width = 1.0f;
  }
  // A perpendicular of half the width. From (100, 400) to (600, 400) with width 10 it is (0, 5),
  // which puts the long sides at y 405 and 395.
  const glm::vec2 n = glm::vec2(-d.y, d.x) / len * (width * 0.5f);
  const glm::vec2 quad[4] = {from + n, to + n, to - n, from - n};
  fill_convex_polygon(quad, color);
}

void Painter2D::fill_convex_polygon(std::span<const glm::vec2> input, Rgba8 color) {
  if (color.a == 0) {
    return;
  }
  // Drop repeated points so every edge has a direction.
  std::vector<glm::vec2>& pts = polygon_;
  pts.clear();
  for (const glm::vec2& p : input) {
    if (pts.empty() || glm::distance(pts.back(), p) > 1e-4f) {
      pts.push_back(p);
    }
  }
  // The outline closes by itself, so a last point that repeats the first would make an edge of
  // zero length, which cannot be normalized.
  while (pts.size() > 1 && glm::distance(pts.front(), pts.back()) <= 1e-4f) {
    pts.pop_back();
  }
  const std::size_t n = pts.size();
  if (n < 3) {
    return;
  }
  // Sums twice the signed area. Its sign tells the winding, and a value near zero means the points
  // lie on one line and there is nothing to fill.
  float area2 = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2& a = pts[i];
    const glm::vec2& b = pts[(i + 1) % n];
    area2 += a.x * b.y - b.x * a.y;
  }
  if (std::abs(area2) < 1e-6f) {
    return;
  }
  // With a positive area, (d.y, -d.x) points out of the shape; the other winding needs it
  // reversed. The square (0,0), (1,0), (1,1), (0,1) has area2 = 2, and its first edge gets (0,
  // -1).
  const float outward = area2 > 0.0f ? 1.0f : -1.0f;
  std::vector<glm::vec2>& normals = normals_;
  normals.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 d = glm::normalize(pts[(i + 1) % n] - pts[i]);
    normals[i] = outward * glm::vec2(d.y, -d.x);
  }

  // The edge itself gets half coverage: full colour half a unit inside, none half a unit out.
  vertices_.clear();
  indices_.clear();
  fringe_vertices_.clear();
  fringe_indices_.clear();
  const Rgba8 clear = color.with_alpha(0);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 n_prev = normals[(i + n - 1) % n];
    const glm::vec2 n_next = normals[i];
    glm::vec2 m = n_prev + n_next;
    const float m_len = glm::length(m);
    // The two normals cancel where the outline folds straight back; the next edge's normal then
    // stands in for the missing direction.
    m = m_len > 1e-6f ? m / m_len : n_next;
    // Lengthening the corner offset moves both edges by exactly half a unit: at a right angle the
    // factor is 1.41 and the offset (0.5, 0.5). Sharp corners would shoot far out, so the cap
    // holds the offset to 2 units.
    const float scale = std::min(1.0f / std::max(glm::dot(m, n_next), 1e-3f), kMaxMiter);
    const glm::vec2 offset = m * (0.5f * scale);
    vertices_.push_back(vertex(pts[i] - offset, color));
    // Each point gives the rim an inner vertex at 2i and an outer one at 2i + 1; the index loop
    // below relies on this order.
    fringe_vertices_.push_back(vertex(pts[i] - offset, color));
    fringe_vertices_.push_back(vertex(pts[i] + offset, clear));
  }
  // A fan from point 0, which covers the shape correctly only if it is convex. Four points give
  // (0, 1, 2) and (0, 2, 3).
  for (std::size_t i = 1; i + 1 < n; ++i) {
    indices_.insert(indices_.end(), {0, static_cast<int>(i), static_cast<int>(i + 1)});
  }
  for (std::size_t i = 0; i < n; ++i) {
    const int a = static_cast<int>(2 * i);
    const int b = static_cast<int>(2 * ((i + 1) % n));
    fringe_indices_.insert(fringe_indices_.end(), {a, a + 1, b + 1, a, b + 1, b});
  }
  draw_geometry(color.opaque());
  // The rim fades to alpha 0 even for an opaque colour, and draw_geometry() may just have turned
  // blending off, so it is set again here.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, nullptr, fringe_vertices_.data(), static_cast<int>(fringe_vertices_.size()),
                     fringe_indices_.data(), static_cast<int>(fringe_indices_.size()));
}

void Painter2D::fill_triangles(std::span<const ColoredVertex> input) {
  vertices_.clear();
  indices_.clear();
  bool opaque = true;
  // Leftover vertices that make no full triangle are ignored: 7 are cut to 6.
  const std::size_t count = input.size() - input.size() % 3;
  for (std::size_t i = 0; i < count; ++i) {
    vertices_.push_back(vertex(input[i].position, input[i].color));
    // A single translucent vertex makes the whole batch blend, since it goes to SDL in one call.
    opaque = opaque && input[i].color.opaque();
  }
  if (!vertices_.empty()) {
    draw_geometry(opaque);
  }
}

// Draws what the caller left in vertices_ and indices_. Without indices SDL takes the vertices
// three by three, so fill_triangles() has to empty the index list left by an earlier polygon.
void Painter2D::draw_geometry(bool opaque) {
  SDL_SetRenderDrawBlendMode(renderer_, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                     indices_.empty() ? nullptr : indices_.data(), static_cast<int>(indices_.size()));
}

void Painter2D::draw_texture(const Texture& source, const Rect& destination, const TextureDraw& how) {
  if (!source || destination.empty() || how.tint.a == 0) {
    return;
  }
  const Texture* texture = &source;
  Rgba8 mod = how.tint;
  const bool turning = how.rotation_degrees != 0.0f;
  if (software_ && turning && !how.source && !how.flip_x && !how.flip_y) {
    // SDL's software renderer rotates a fresh copy on every draw; a kept, turned copy is made
    // once (per angle, size and tint) and then blitted at full speed.
    const int w = snap(destination.w);
    const int h = snap(destination.h);
    // A null result means no kept copy is available, and the draw goes on through SDL's own
    // rotation below. The tint's RGB is handed over here, so only its alpha is left to apply.
    if (const Texture* turned = source.turned(renderer_, mod, how.rotation_degrees, w, h)) {
      SDL_SetTextureColorMod(turned->sdl(), 255, 255, 255);
      SDL_SetTextureAlphaMod(turned->sdl(), mod.a);
      const glm::vec2 c = destination.center();
      // The turned picture may differ in size from the destination, so it is placed by its centre.
      blit(*turned, 0, 0, turned->width(), turned->height(),
           snap(c.x - static_cast<float>(turned->width()) * 0.5f),
           snap(c.y - static_cast<float>(turned->height()) * 0.5f));
      return;
    }
  }
  // Alpha is ignored in the comparison because a white tint needs no copy at any opacity. If no
  // copy comes back, the colour mod does the tinting.
  if (software_ && mod.with_alpha(255) != Rgba8::white()) {
    if (const Texture* tinted = source.tinted(renderer_, mod)) {
      texture = tinted;
      // The copy already holds the tint, so only the alpha may remain in the mod.
      mod = Rgba8::white().with_alpha(mod.a);
    }
  }
  SDL_SetTextureColorMod(texture->sdl(), mod.r, mod.g, mod.b);
  SDL_SetTextureAlphaMod(texture->sdl(), mod.a);
  SDL_Rect src{};
  if (how.source) {
    src = {snap(how.source->x), snap(how.source->y), snap(how.source->w), snap(how.source->h)};
  }
  const SDL_FRect dst{destination.x, destination.y, destination.w, destination.h};
  const int flip = (how.flip_x ? SDL_FLIP_HORIZONTAL : 0) | (how.flip_y ? SDL_FLIP_VERTICAL : 0);
  if (how.rotation_degrees == 0.0f && flip == 0) {
    SDL_RenderCopyF(renderer_, texture->sdl(), how.source ? &src : nullptr, &dst);
  } else {
    // SDL's software renderer rotates about seven times faster sampling nearest texels, at the
    // price of ragged edges; only on request.
    const bool fast = software_ && fast_rotation_;
    if (fast) {
      SDL_SetTextureScaleMode(texture->sdl(), SDL_ScaleModeNearest);
    }
    SDL_RenderCopyExF(renderer_, texture->sdl(), how.source ? &src : nullptr, &dst, how.rotation_degrees,
                      nullptr, static_cast<SDL_RendererFlip>(flip));
    // The texture outlives this call, so later draws would keep sampling nearest texels if
    // filtering were not put back.
    if (fast) {
      SDL_SetTextureScaleMode(texture->sdl(), SDL_ScaleModeLinear);
    }
  }
}

}  // namespace qb::platform
