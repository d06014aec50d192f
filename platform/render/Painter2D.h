#pragma once

#include "platform/render/LruCache.h"
#include "platform/ui/Rect.h"
#include "platform/render/Rgba8.h"
#include "platform/render/Texture.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct SDL_Renderer;
struct SDL_Vertex;

namespace spdlog {
class logger;
}

namespace qb::platform {

// A 2D vertex with its own colour, in reference units.
struct ColoredVertex {
  glm::vec2 position;
  Rgba8 color;
};

// How draw_texture() places a texture.
struct TextureDraw {
  Rgba8 tint = Rgba8::white();    // multiplies the texels; its alpha scales the opacity
  float rotation_degrees = 0.0f;  // clockwise on screen, about the destination's centre
  std::optional<Rect> source;    // texel rectangle to draw; the whole texture when unset
  bool flip_x = false;            // mirror left-right
  bool flip_y = false;            // mirror top-bottom
};

// Immediate-mode 2D drawing onto the canvas of a RenderContext, in reference units (origin
// top-left, y down), straight-alpha colours blended "over" the canvas.
//
// Rectangles, rounded rectangles and circles are snapped to whole units so that edges stay
// crisp; their curved edges come from cached coverage textures (anti-aliased). Lines and
// polygons keep sub-unit positions and get a one-unit alpha fringe along their edges.
class Painter2D {
 public:
  Painter2D(SDL_Renderer* renderer, std::size_t shape_cache_entries, spdlog::logger& log);
  ~Painter2D();
  Painter2D(const Painter2D&) = delete;
  Painter2D& operator=(const Painter2D&) = delete;

  void fill_rect(const Rect& rect, Rgba8 color);
  // Corners are quarter circles of `radius` (clamped to half the shorter side).
  void fill_rounded_rect(const Rect& rect, float radius, Rgba8 color);
  // The soft shadow the rounded rectangle would cast: full colour inside, fading out over
  // `blur` units centred on its edge (so it reaches blur / 2 beyond it). Offset the rectangle
  // for a drop shadow and draw the panel on top.
  void fill_rounded_shadow(const Rect& rect, float radius, float blur, Rgba8 color);
  // A border `width` units wide lying inside the rectangle's edge.
  void stroke_rounded_rect(const Rect& rect, float radius, float width, Rgba8 color);
  void fill_circle(glm::vec2 centre, float radius, Rgba8 color);
  void fill_ellipse(glm::vec2 centre, glm::vec2 radii, Rgba8 color);
  // A straight segment with flat ends; widths under one unit fade instead of thinning.
  void draw_line(glm::vec2 from, glm::vec2 to, float width, Rgba8 color);
  // Points in order around the outline, either winding; fewer than 3 draw nothing.
  void fill_convex_polygon(std::span<const glm::vec2> points, Rgba8 color);
  // Each consecutive three vertices make a triangle, colours interpolated across it.
  void fill_triangles(std::span<const ColoredVertex> vertices);
  // Draws (a part of) the texture stretched over `destination`.
  void draw_texture(const Texture& texture, const Rect& destination, const TextureDraw& how = {});

  std::size_t cached_shapes() const { return shapes_.size(); }
  // Software renderer only: sprites rotated on the fly (no kept copy: a new angle every frame)
  // sample the nearest texel instead of filtering, about 7x faster with ragged edges. Off by
  // default.
  void set_fast_software_rotation(bool fast) { fast_rotation_ = fast; }

 private:
  enum class ShapeKind : std::uint8_t { Ellipse, Outline, Shadow };
  struct ShapeKey {
    ShapeKind kind;
    int width;
    int height;
    int radius;
    int thickness;
    std::uint32_t rgb;
    bool operator==(const ShapeKey&) const = default;
  };
  struct ShapeKeyHash {
    std::size_t operator()(const ShapeKey& k) const;
  };

  // A cached coverage texture with the colour's RGB baked in (alpha is applied as alpha mod).
  const Texture& shape(const ShapeKey& key);
  void set_fill(Rgba8 color);
  void fill_int_rect(int x, int y, int w, int h);
  void blit(const Texture& texture, int sx, int sy, int w, int h, int dx, int dy);
  void stretch(const Texture& texture, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh);
  void draw_geometry(bool opaque);

  SDL_Renderer* renderer_;
  spdlog::logger& log_;
  bool software_;  // SDL's software renderer: tints go through pre-tinted copies
  bool fast_rotation_ = false;
  LruCache<ShapeKey, Texture, ShapeKeyHash, std::equal_to<ShapeKey>> shapes_;
  std::vector<SDL_Vertex> vertices_;  // scratch, reused between calls
  std::vector<int> indices_;          // scratch, reused between calls
  std::vector<SDL_Vertex> fringe_vertices_;
  std::vector<int> fringe_indices_;
  std::vector<glm::vec2> polygon_;  // scratch: the cleaned-up outline
  std::vector<glm::vec2> normals_;  // scratch: its outward edge normals
};

}  // namespace qb::platform
