#pragma once
#ifndef QB_INTERNALS_RENDER
#error "platform/render/Renderer3D.h is private to platform/render: draw through SceneRenderer and the render components"
#endif

#include "platform/render/Camera3D.h"
#include "platform/ui/Rect.h"
#include "platform/render/RgbaImage.h"
#include "platform/render/Rgba8.h"
#include "platform/render/Texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/detail/DepthRaster.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace qb::platform {

struct Mesh3D;
class TextRenderer;
enum class FontWeight : std::uint8_t;

// One directional light plus ambient. Faces get ambient + diffuse * ((n.l + 1) / 2)^2 (a wrapped
// Lambert term, so faces turned away from the light still differ from each other).
struct Light3D {
  glm::vec3 direction{-0.45f, -1.0f, -0.6f};  // world-space direction the light travels
  float ambient = 0.28f;                      // brightness of a face pointing straight away, 0..1
  float diffuse = 0.72f;                      // added brightness of a face pointing at the light, 0..1
};

// How draw_mesh() shades a mesh.
struct MeshDraw {
  Rgba8 color = Rgba8::white();  // alpha < 255 blends with what is behind
  bool lit = true;               // false: flat colour, no light
  bool cull_back = true;         // false: draw faces seen from behind too (open shapes)
  float depth_bias = 0.0f;        // world units pushed away from the eye; > 0 loses to what it touches
  // A picture over the mesh's uvs (Mesh3D::uvs), times `color`; repeated across the surface
  // (uv * texture_scale + texture_offset). Without uvs the mesh shows `color` only.
  std::shared_ptr<const RgbaImage> texture;
  glm::vec2 texture_offset{0.0f, 0.0f};
  glm::vec2 texture_scale{1.0f, 1.0f};
};

// Counts from the last flush_3d(), for tests and tuning.
struct Render3DStats {
  std::size_t triangles_in = 0;   // submitted triangles
  std::size_t culled = 0;         // back faces and triangles wholly outside the view
  std::size_t clipped = 0;        // triangles cut by the near plane or the guard band
  std::size_t triangles_out = 0;  // triangles drawn
  std::size_t batches = 0;        // times the 3D layer went onto the canvas (once per flush that drew)
};

// A small software rasteriser with a depth buffer. Meshes are transformed, culled, lit (flat,
// one normal per face) and clipped (near plane, far plane and a guard band around the view) as
// they are queued; flush_3d() draws every queued triangle with a per-pixel depth test, so
// intersecting and nested shapes hide each other correctly whatever the order they came in.
// Opaque triangles go first; translucent and textured ones follow from far to near, blending
// over what is in front of them only.
//
// Headless the pixels go straight into the canvas; in a window they are drawn into a layer of
// their own that is put over the canvas. Projection happens at queue time with the current
// camera and viewport (reference units). 2D drawn before flush_3d() ends up underneath the 3D;
// RenderContext flushes at end_frame() and when the clip changes, and each flush starts with an
// empty depth buffer.
class Renderer3D {
 public:
  explicit Renderer3D(SDL_Renderer* renderer);
  // The canvas the 3D goes onto: its size in reference units and, headless, the surface the
  // software renderer draws into (null in a window: the layer is copied over the canvas).
  void set_canvas(SDL_Surface* headless_surface, glm::ivec2 size);
  ~Renderer3D();
  Renderer3D(const Renderer3D&) = delete;
  Renderer3D& operator=(const Renderer3D&) = delete;

  void set_viewport(const Rect& viewport);
  const Rect& viewport() const { return viewport_; }
  void set_camera(const Camera3D& camera);
  const Camera3D& camera() const { return camera_; }
  // Uses these matrices instead of a Camera3D's (e.g. the engine's camera): a view space looking
  // along +Z as Camera3D's, OpenGL-style clip space; `perspective` tells how to recognise back
  // faces.
  void set_view_projection(const glm::mat4& view, const glm::mat4& projection, bool perspective);
  void set_light(const Light3D& light);
  const Light3D& light() const { return light_; }

  void draw_mesh(const Mesh3D& mesh, const glm::mat4& model, Rgba8 color);
  void draw_mesh(const Mesh3D& mesh, const glm::mat4& model, const MeshDraw& how);
  // The texture on the unit quad (XY plane, centred, upright and readable from its -Z side, as a
  // camera looking along +Z sees it; that side is its front) placed by
  // `model`, tinted, unlit. Needs the texture's pixels (Texture::pixels: TextureLibrary keeps them
  // headless, text rendered for 3D keeps them); without them nothing is drawn.
  void draw_textured_quad(TexturePtr texture, const glm::mat4& model, Rgba8 tint = Rgba8::white(),
                          bool double_sided = true);
  // Text on a quad `height` world units tall (width from the text's aspect), centred on the
  // model's origin in its XY plane.
  void draw_text(TextRenderer& text, std::string_view s, int font_size, FontWeight weight, Rgba8 color,
                 const glm::mat4& model, float height);

  void flush_3d();
  std::size_t queued_triangles() const { return queue_.size(); }
  const Render3DStats& last_stats() const { return stats_; }

 private:
  struct ClipVertex {
    glm::vec4 clip;  // homogeneous clip-space position
    glm::vec2 uv;
  };
  void update_transforms();
  void update_light();
  // Clips a triangle against the view volume and queues what is left.
  void submit(const ClipVertex (&tri)[3], float depth, Rgba8 color, std::int32_t texture);
  void emit(const ClipVertex* poly, std::size_t count, float depth, Rgba8 color, std::int32_t texture);
  detail::RasterVertex to_raster(const ClipVertex& v) const;
  std::int32_t add_image(std::shared_ptr<const RgbaImage> image, bool repeat);
  // Where the triangles of a flush are drawn; false when there is nowhere to draw.
  bool begin_raster();
  void end_raster();

  SDL_Renderer* renderer_;
  Rect viewport_{0.0f, 0.0f, 720.0f, 1280.0f};
  Camera3D camera_;
  Light3D light_;
  glm::mat4 view_{1.0f};
  glm::mat4 projection_{1.0f};
  bool perspective_ = true;
  bool custom_matrices_ = false;                // set_view_projection() in force until the next set_camera()
  glm::vec3 light_in_view_{0.0f, -1.0f, 0.0f};  // unit vector towards the light, view space

  struct Triangle {
    float depth;  // distance from the eye, for the far-to-near order of blended triangles
    std::uint32_t order;
    std::int32_t texture;  // into images_, -1 for none
    bool blend;
    detail::RasterVertex corners[3];
    Rgba8 color;
  };
  struct Image {
    std::shared_ptr<const RgbaImage> pixels;
    bool repeat;
  };
  std::vector<Triangle> queue_;
  std::vector<Image> images_;            // pictures referenced by queued triangles
  float bias_ = 0.0f;                    // depth bias of the mesh being queued
  glm::vec2 uv_scale_{1.0f, 1.0f};       // texture tiling and offset of the mesh being queued
  glm::vec2 uv_offset_{0.0f, 0.0f};
  std::vector<glm::vec3> view_scratch_;  // per-vertex view-space positions of the mesh being queued
  std::vector<glm::vec4> clip_scratch_;  // the same in clip space
  std::vector<std::uint32_t> sort_scratch_;

  SDL_Surface* headless_surface_ = nullptr;
  glm::ivec2 canvas_{720, 1280};
  detail::DepthRaster raster_;
  std::vector<std::uint32_t> layer_;  // in a window: the 3D layer, transparent where nothing is drawn
  SDL_Texture* layer_texture_ = nullptr;
  glm::ivec2 layer_size_{0, 0};
  Render3DStats stats_;
  Render3DStats pending_;
};

}  // namespace qb::platform
