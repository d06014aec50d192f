#include "platform/render/Renderer3D.h"

#include "platform/render/model/Mesh3D.h"
#include "platform/render/TextRenderer.h"

#include <SDL2/SDL.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace qb::platform {
namespace {

// Clip-space half-extent of the guard band in multiples of w: triangles are cut this far outside
// the view (2.5 viewports beyond each edge) so screen coordinates stay small for SDL.
constexpr float kGuard = 4.0f;

// Planes as (a, b, c, d): inside when a x + b y + c z + d w >= 0 in clip space.
constexpr std::array<glm::vec4, 6> kPlanes{
    glm::vec4{0.0f, 0.0f, 1.0f, 1.0f},     // near
    glm::vec4{0.0f, 0.0f, -1.0f, 1.0f},    // far
    glm::vec4{1.0f, 0.0f, 0.0f, kGuard},   // left guard
    glm::vec4{-1.0f, 0.0f, 0.0f, kGuard},  // right guard
    glm::vec4{0.0f, 1.0f, 0.0f, kGuard},   // bottom guard
    glm::vec4{0.0f, -1.0f, 0.0f, kGuard},  // top guard
};

// A triangle cut by six planes has at most 3 + 6 corners.
constexpr std::size_t kMaxClipped = 9;

std::uint8_t scale_channel(std::uint8_t c, float k) {
  return static_cast<std::uint8_t>(std::clamp(static_cast<float>(c) * k + 0.5f, 0.0f, 255.0f));
}

}  // namespace

Renderer3D::Renderer3D(SDL_Renderer* renderer) : renderer_(renderer) { update_transforms(); }

Renderer3D::~Renderer3D() = default;

void Renderer3D::set_viewport(const RectF& viewport) {
  viewport_ = viewport;
  update_transforms();
}

void Renderer3D::set_camera(const Camera3D& camera) {
  camera_ = camera;
  custom_matrices_ = false;
  update_transforms();
}

void Renderer3D::set_light(const Light3D& light) {
  light_ = light;
  update_transforms();
}

void Renderer3D::set_view_projection(const glm::mat4& view, const glm::mat4& projection, bool perspective) {
  custom_matrices_ = true;
  view_ = view;
  projection_ = projection;
  perspective_ = perspective;
  update_light();
}

void Renderer3D::update_transforms() {
  if (!custom_matrices_) {
    view_ = camera_.view_matrix();
    projection_ = camera_.projection_matrix(viewport_.h > 0.0f ? viewport_.w / viewport_.h : 1.0f);
    perspective_ = camera_.projection == CameraProjection::Perspective;
  }
  update_light();
}

void Renderer3D::update_light() {
  const glm::vec3 d = light_.direction;
  const glm::vec3 towards_light = glm::dot(d, d) > 0.0f ? -glm::normalize(d) : glm::vec3(0.0f, 1.0f, 0.0f);
  light_in_view_ = glm::normalize(glm::mat3(view_) * towards_light);
}

glm::vec2 Renderer3D::to_screen(const glm::vec4& clip) const {
  const float inv_w = 1.0f / clip.w;
  return {viewport_.x + (clip.x * inv_w + 1.0f) * 0.5f * viewport_.w,
          viewport_.y + (1.0f - clip.y * inv_w) * 0.5f * viewport_.h};
}

void Renderer3D::draw_mesh(const Mesh3D& mesh, const glm::mat4& model, Rgba8 color) {
  MeshDraw how;
  how.color = color;
  draw_mesh(mesh, model, how);
}

void Renderer3D::draw_mesh(const Mesh3D& mesh, const glm::mat4& model, const MeshDraw& how) {
  if (how.color.a == 0) {
    return;
  }
  const glm::mat4 model_view = view_ * model;
  view_scratch_.resize(mesh.positions.size());
  clip_scratch_.resize(mesh.positions.size());
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    const glm::vec4 v = model_view * glm::vec4(mesh.positions[i], 1.0f);
    view_scratch_[i] = glm::vec3(v);
    clip_scratch_[i] = projection_ * v;
  }
  const bool perspective = perspective_;
  const std::size_t vertex_count = mesh.positions.size();
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint32_t ia = mesh.indices[t];
    const std::uint32_t ib = mesh.indices[t + 1];
    const std::uint32_t ic = mesh.indices[t + 2];
    if (ia >= vertex_count || ib >= vertex_count || ic >= vertex_count) {
      continue;
    }
    ++pending_.triangles_in;
    const glm::vec3& a = view_scratch_[ia];
    const glm::vec3& b = view_scratch_[ib];
    const glm::vec3& c = view_scratch_[ic];
    glm::vec3 n = glm::cross(b - a, c - a);
    // Seen from the eye (origin in view space) a front face's normal points back at it.
    const bool back = perspective ? glm::dot(n, a) >= 0.0f : n.z <= 0.0f;
    if (back && how.cull_back) {
      ++pending_.culled;
      continue;
    }
    Rgba8 shaded = how.color;
    if (how.lit) {
      const float len = glm::length(n);
      if (len <= 0.0f) {
        ++pending_.culled;
        continue;
      }
      n = (back ? -n : n) / len;
      const float wrap = (glm::dot(n, light_in_view_) + 1.0f) * 0.5f;
      const float k = light_.ambient + light_.diffuse * wrap * wrap;
      shaded = {scale_channel(how.color.r, k), scale_channel(how.color.g, k), scale_channel(how.color.b, k),
                how.color.a};
    }
    const float depth = -(a.z + b.z + c.z) / 3.0f + how.depth_bias;
    const ClipVertex tri[3] = {{clip_scratch_[ia], {0.0f, 0.0f}},
                               {clip_scratch_[ib], {0.0f, 0.0f}},
                               {clip_scratch_[ic], {0.0f, 0.0f}}};
    submit(tri, depth, shaded, -1);
  }
}

void Renderer3D::draw_textured_quad(TexturePtr texture, const glm::mat4& model, Rgba8 tint,
                                    bool double_sided) {
  if (!texture || !*texture || tint.a == 0) {
    return;
  }
  std::int32_t index = -1;
  if (!textures_.empty() && textures_.back() == texture) {
    index = static_cast<std::int32_t>(textures_.size() - 1);
  } else {
    textures_.push_back(std::move(texture));
    index = static_cast<std::int32_t>(textures_.size() - 1);
  }
  const glm::mat4 model_view = view_ * model;
  const glm::vec3 corners[4] = {
      {-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
  const glm::vec2 uvs[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
  glm::vec3 view[4];
  ClipVertex clip[4];
  for (int i = 0; i < 4; ++i) {
    const glm::vec4 v = model_view * glm::vec4(corners[i], 1.0f);
    view[i] = glm::vec3(v);
    clip[i] = {projection_ * v, uvs[i]};
  }
  const bool perspective = perspective_;
  for (const auto& [i0, i1, i2] : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
    pending_.triangles_in++;
    const glm::vec3 n = glm::cross(view[i1] - view[i0], view[i2] - view[i0]);
    const bool back = perspective ? glm::dot(n, view[i0]) >= 0.0f : n.z <= 0.0f;
    if (back && !double_sided) {
      ++pending_.culled;
      continue;
    }
    const float depth = -(view[i0].z + view[i1].z + view[i2].z) / 3.0f;
    const ClipVertex tri[3] = {clip[i0], clip[i1], clip[i2]};
    submit(tri, depth, tint, index);
  }
}

void Renderer3D::draw_text(TextRenderer& text, std::string_view s, int font_size, FontWeight weight,
                           Rgba8 color, const glm::mat4& model, float height) {
  TexturePtr texture = text.render(s, font_size, weight, color.with_alpha(255));
  if (!texture || texture->height() <= 0) {
    return;
  }
  const float aspect = static_cast<float>(texture->width()) / static_cast<float>(texture->height());
  const glm::mat4 sized = glm::scale(model, glm::vec3(height * aspect, height, 1.0f));
  draw_textured_quad(std::move(texture), sized, Rgba8::white().with_alpha(color.a), true);
}

void Renderer3D::submit(const ClipVertex (&tri)[3], float depth, Rgba8 color, std::int32_t texture) {
  // Fast paths: wholly inside every plane, or wholly outside one.
  bool all_inside = true;
  for (const glm::vec4& plane : kPlanes) {
    const float d0 = glm::dot(plane, tri[0].clip);
    const float d1 = glm::dot(plane, tri[1].clip);
    const float d2 = glm::dot(plane, tri[2].clip);
    if (d0 < 0.0f && d1 < 0.0f && d2 < 0.0f) {
      ++pending_.culled;
      return;
    }
    all_inside = all_inside && d0 >= 0.0f && d1 >= 0.0f && d2 >= 0.0f;
  }
  if (all_inside) {
    emit(tri, 3, depth, color, texture);
    return;
  }
  ++pending_.clipped;
  ClipVertex buffers[2][kMaxClipped];
  std::size_t count = 3;
  std::copy(std::begin(tri), std::end(tri), buffers[0]);
  int src = 0;
  for (const glm::vec4& plane : kPlanes) {
    const ClipVertex* in = buffers[src];
    ClipVertex* out = buffers[1 - src];
    std::size_t out_count = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const ClipVertex& p = in[i];
      const ClipVertex& q = in[(i + 1) % count];
      const float dp = glm::dot(plane, p.clip);
      const float dq = glm::dot(plane, q.clip);
      if (dp >= 0.0f && out_count < kMaxClipped) {
        out[out_count++] = p;
      }
      if ((dp >= 0.0f) != (dq >= 0.0f) && out_count < kMaxClipped) {
        const float t = dp / (dp - dq);
        out[out_count++] = {p.clip + (q.clip - p.clip) * t, p.uv + (q.uv - p.uv) * t};
      }
    }
    count = out_count;
    src = 1 - src;
    if (count < 3) {
      return;
    }
  }
  emit(buffers[src], count, depth, color, texture);
}

void Renderer3D::emit(const ClipVertex* poly, std::size_t count, float depth, Rgba8 color,
                      std::int32_t texture) {
  const bool blend = texture >= 0 || !color.opaque();
  const glm::vec2 first = to_screen(poly[0].clip);
  glm::vec2 prev = to_screen(poly[1].clip);
  for (std::size_t i = 2; i < count; ++i) {
    const glm::vec2 next = to_screen(poly[i].clip);
    Triangle tri;
    tri.depth = depth;
    tri.order = static_cast<std::uint32_t>(queue_.size());
    tri.texture = texture;
    tri.blend = blend;
    tri.screen[0] = first;
    tri.screen[1] = prev;
    tri.screen[2] = next;
    tri.uv[0] = poly[0].uv;
    tri.uv[1] = poly[i - 1].uv;
    tri.uv[2] = poly[i].uv;
    tri.color = color;
    queue_.push_back(tri);
    prev = next;
  }
}

void Renderer3D::flush_3d() {
  if (queue_.empty()) {
    if (pending_.triangles_in > 0) {
      stats_ = pending_;
      pending_ = {};
    }
    textures_.clear();
    return;
  }
  sort_scratch_.resize(queue_.size());
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    sort_scratch_[i] = static_cast<std::uint32_t>(i);
  }
  std::sort(sort_scratch_.begin(), sort_scratch_.end(), [this](std::uint32_t a, std::uint32_t b) {
    const Triangle& ta = queue_[a];
    const Triangle& tb = queue_[b];
    return ta.depth != tb.depth ? ta.depth > tb.depth : ta.order < tb.order;
  });

  pending_.triangles_out = queue_.size();
  std::int32_t run_texture = -2;
  bool run_blend = false;
  auto draw_run = [&] {
    if (batch_.empty()) {
      return;
    }
    SDL_Texture* tex = run_texture >= 0 ? textures_[static_cast<std::size_t>(run_texture)]->sdl() : nullptr;
    if (tex != nullptr) {
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
    }
    // Opaque flat triangles overwrite: much faster in the software renderer than blending.
    SDL_SetRenderDrawBlendMode(renderer_, run_blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer_, tex, batch_.data(), static_cast<int>(batch_.size()), nullptr, 0);
    ++pending_.batches;
    batch_.clear();
  };
  for (std::uint32_t index : sort_scratch_) {
    const Triangle& t = queue_[index];
    if (t.texture != run_texture || t.blend != run_blend) {
      draw_run();
      run_texture = t.texture;
      run_blend = t.blend;
    }
    const SDL_Color c{t.color.r, t.color.g, t.color.b, t.color.a};
    for (int k = 0; k < 3; ++k) {
      batch_.push_back(SDL_Vertex{{t.screen[k].x, t.screen[k].y}, c, {t.uv[k].x, t.uv[k].y}});
    }
  }
  draw_run();
  queue_.clear();
  textures_.clear();
  stats_ = pending_;
  pending_ = {};
}

}  // namespace qb::platform
