#pragma once

#include "platform/render/Camera3D.h"
#include "platform/render/RectF.h"
#include "platform/render/Rgba8.h"
#include "platform/render/Texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct SDL_Renderer;
struct SDL_Vertex;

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
  float depth_bias = 0.0f;       // world units added to the sort distance; > 0 draws earlier (behind)
};

// Counts from the last flush_3d(), for tests and tuning.
struct Render3DStats {
  std::size_t triangles_in = 0;   // submitted triangles
  std::size_t culled = 0;         // back faces and triangles wholly outside the view
  std::size_t clipped = 0;        // triangles cut by the near plane or the guard band
  std::size_t triangles_out = 0;  // triangles handed to SDL
  std::size_t batches = 0;        // SDL_RenderGeometry calls
};

// A small painter's-algorithm rasteriser on SDL_RenderGeometry. Meshes are transformed,
// culled, lit (flat, one normal per face) and clipped (near plane, far plane and a guard band
// around the view, so nothing explodes) as they are queued; flush_3d() sorts every queued
// triangle from far to near and draws them in as few geometry calls as texture and blending
// changes allow. There is no depth buffer: intersecting triangles can sort wrongly, and big
// triangles next to small ones (a floor under cubes) sort better when split (Mesh3D::grid).
//
// CameraProjection happens at queue time with the current camera and viewport (reference units).
// 2D drawn before flush_3d() ends up underneath the 3D; RenderContext flushes at end_frame()
// and when the clip changes.
class Renderer3D {
 public:
  explicit Renderer3D(SDL_Renderer* renderer);
  ~Renderer3D();
  Renderer3D(const Renderer3D&) = delete;
  Renderer3D& operator=(const Renderer3D&) = delete;

  void set_viewport(const RectF& viewport);
  const RectF& viewport() const { return viewport_; }
  void set_camera(const Camera3D& camera);
  const Camera3D& camera() const { return camera_; }
  // Uses these matrices instead of a Camera3D's (e.g. a camera owned by other code), with
  // OpenGL-style clip space; `perspective` tells how to recognise back faces.
  void set_view_projection(const glm::mat4& view, const glm::mat4& projection, bool perspective);
  void set_light(const Light3D& light);
  const Light3D& light() const { return light_; }

  void draw_mesh(const Mesh3D& mesh, const glm::mat4& model, Rgba8 color);
  void draw_mesh(const Mesh3D& mesh, const glm::mat4& model, const MeshDraw& how);
  // The texture on the unit quad (XY plane, centred, texture upright facing +Z) placed by
  // `model`, tinted, unlit. Affine texture mapping per triangle.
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
  glm::vec2 to_screen(const glm::vec4& clip) const;

  SDL_Renderer* renderer_;
  RectF viewport_{0.0f, 0.0f, 720.0f, 1280.0f};
  Camera3D camera_;
  Light3D light_;
  glm::mat4 view_{1.0f};
  glm::mat4 projection_{1.0f};
  bool perspective_ = true;
  bool custom_matrices_ = false;                // set_view_projection() in force until the next set_camera()
  glm::vec3 light_in_view_{0.0f, -1.0f, 0.0f};  // unit vector towards the light, view space

  struct Triangle {
    float depth;
    std::uint32_t order;
    std::int32_t texture;
    bool blend;
    glm::vec2 screen[3];
    glm::vec2 uv[3];
    Rgba8 color;
  };
  std::vector<Triangle> queue_;
  std::vector<TexturePtr> textures_;     // textures referenced by queued triangles
  std::vector<glm::vec3> view_scratch_;  // per-vertex view-space positions of the mesh being queued
  std::vector<glm::vec4> clip_scratch_;  // the same in clip space
  std::vector<std::uint32_t> sort_scratch_;
  std::vector<SDL_Vertex> batch_;
  Render3DStats stats_;
  Render3DStats pending_;
};

}  // namespace qb::platform
