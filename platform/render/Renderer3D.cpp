/*
 * Draws 3D triangles in software on top of SDL's 2D output. Draw calls transform, cull and shade
 * their triangles at once, cut them against the view and queue them with finished screen
 * coordinates, so later camera, light or viewport changes leave queued triangles alone. The flush
 * fills opaque triangles first and blended ones after, either straight into the headless surface
 * or into a layer that is uploaded and copied to the renderer. SDL's clip rectangle is read at the
 * flush, not when queuing. Queued triangles refer to images by index, so both lists are emptied
 * together.
 */
#include "platform/render/Renderer3D.h"

#include "platform/render/TextRenderer.h"
#include "platform/render/model/Mesh3D.h"

#include <SDL2/SDL.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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

// Adding 0.5 rounds to nearest, and the clamp comes before the cast because converting an
// out-of-range float to a byte is undefined. With c = 230 and k = 1.2 the result is 255.
std::uint8_t scale_channel(std::uint8_t c, float k) {
  return static_cast<std::uint8_t>(std::clamp(static_cast<float>(c) * k + 0.5f, 0.0f, 255.0f));
}

}  // namespace

// Matrices and light are derived from the default camera here, so drawing works before any setter
// is called.
Renderer3D::Renderer3D(SDL_Renderer* renderer) : renderer_(renderer) { update_transforms(); }

// Must run while the SDL renderer still exists, since destroying the renderer also frees its
// textures.
Renderer3D::~Renderer3D() {
  if (layer_texture_ != nullptr) {
    SDL_DestroyTexture(layer_texture_);
  }
}

// Flushes first, so triangles already queued land on the old target at the old size. A null
// surface selects the layer path.
void Renderer3D::set_canvas(SDL_Surface* headless_surface, glm::ivec2 size) {
  flush_3d();
  headless_surface_ = headless_surface;
  canvas_ = size;
}

void Renderer3D::set_viewport(const Rect& viewport) {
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

// These matrices stay in force through viewport changes until set_camera() is called. The
// perspective flag must match the projection, because it selects both the back-face test and the
// depth formula.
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
    // A viewport without height falls back to an aspect of 1 instead of dividing by zero.
    projection_ = camera_.projection_matrix(viewport_.h > 0.0f ? viewport_.w / viewport_.h : 1.0f);
    perspective_ = camera_.projection == CameraProjection::Perspective;
  }
  update_light();
}

// Keeps the light in view space, where the normals are computed, so it must be refreshed whenever
// the view changes. A zero direction cannot be normalised and is replaced by light from straight
// above. Taking only the 3x3 part drops the camera's translation, which has no meaning for a
// direction.
void Renderer3D::update_light() {
  const glm::vec3 d = light_.direction;
  const glm::vec3 towards_light = glm::dot(d, d) > 0.0f ? -glm::normalize(d) : glm::vec3(0.0f, 1.0f, 0.0f);
  light_in_view_ = glm::normalize(glm::mat3(view_) * towards_light);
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
  // Each vertex is transformed once, however many triangles share it. The scratch vectors are
  // members, so their memory is reused between calls.
  view_scratch_.resize(mesh.positions.size());
  clip_scratch_.resize(mesh.positions.size());
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    const glm::vec4 v = model_view * glm::vec4(mesh.positions[i], 1.0f);
    view_scratch_[i] = glm::vec3(v);
    clip_scratch_[i] = projection_ * v;
  }
  // A mesh without texture coordinates is drawn in plain colour even when a texture is given.
  const bool textured = how.texture && !how.texture->empty() && mesh.has_uvs();
  const std::int32_t texture = textured ? add_image(how.texture, true) : -1;
  const bool given_normals = how.lit && mesh.has_normals();
  // The inverse transpose keeps normals perpendicular to their surface under uneven scaling, where
  // the plain matrix would tilt them.
  const glm::mat3 normal_matrix = given_normals ? glm::transpose(glm::inverse(glm::mat3(model_view))) : glm::mat3(1.0f);
  // to_raster() reads the bias from this member, so it is cleared at the end of the call;
  // otherwise the next textured quad would inherit it.
  bias_ = how.depth_bias;
  uv_scale_ = how.texture_scale;
  uv_offset_ = how.texture_offset;
  const bool perspective = perspective_;
  const std::size_t vertex_count = mesh.positions.size();
  // One or two leftover indices at the end are ignored: with 7 indices the loop runs for t = 0 and
  // 3.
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
    // In this view space z grows away from the eye. A triangle at z = 5 with normal (0, 0, -1)
    // gives a dot product of -5 and is a front face. Edge-on and degenerate triangles give 0 and
    // count as back faces.
    glm::vec3 n = glm::cross(b - a, c - a);
    // Seen from the eye (origin in view space) a front face's normal points back at it.
    const bool back = perspective ? glm::dot(n, a) >= 0.0f : n.z >= 0.0f;
    if (back && how.cull_back) {
      ++pending_.culled;
      continue;
    }
    Rgba8 shaded = how.color;
    if (how.lit) {
      if (given_normals) {
        // The sum stands in for the average, as only its direction matters after the division by
        // its length. The triangle gets one shade for its whole area.
        n = normal_matrix * (mesh.normals[ia] + mesh.normals[ib] + mesh.normals[ic]);
      }
      const float len = glm::length(n);
      // A degenerate triangle, or vertex normals that cancel out, leaves nothing to normalise.
      if (len <= 0.0f) {
        ++pending_.culled;
        continue;
      }
      // A back face that is kept is lit as if its normal pointed at the viewer.
      n = (back ? -n : n) / len;
      // Half-Lambert shading: the cosine from -1 to 1 is mapped to 0 to 1 and squared, so light
      // fades softly around the shape. A face at right angles to the light gets 0.5 * 0.5 = 0.25
      // of the diffuse part instead of none.
      const float wrap = (glm::dot(n, light_in_view_) + 1.0f) * 0.5f;
      const float k = light_.ambient + light_.diffuse * wrap * wrap;
      shaded = {scale_channel(how.color.r, k), scale_channel(how.color.g, k), scale_channel(how.color.b, k),
                how.color.a};
    }
    const float depth = (a.z + b.z + c.z) / 3.0f + how.depth_bias;
    if (textured) {
      const ClipVertex tri[3] = {{clip_scratch_[ia], mesh.uvs[ia] * uv_scale_ + uv_offset_},
                                 {clip_scratch_[ib], mesh.uvs[ib] * uv_scale_ + uv_offset_},
                                 {clip_scratch_[ic], mesh.uvs[ic] * uv_scale_ + uv_offset_}};
      submit(tri, depth, shaded, texture);
    } else {
      const ClipVertex tri[3] = {{clip_scratch_[ia], {0.0f, 0.0f}},
                                 {clip_scratch_[ib], {0.0f, 0.0f}},
                                 {clip_scratch_[ic], {0.0f, 0.0f}}};
      submit(tri, depth, shaded, -1);
    }
  }
  bias_ = 0.0f;
}

// Returns the index that queued triangles store. Only the last entry is compared, so a run of
// draws with one image shares it, while alternating images add repeated entries. The shared
// pointer keeps the pixels alive until the flush.
std::int32_t Renderer3D::add_image(std::shared_ptr<const RgbaImage> image, bool repeat) {
  if (!images_.empty() && images_.back().pixels == image && images_.back().repeat == repeat) {
    return static_cast<std::int32_t>(images_.size() - 1);
  }
  images_.push_back({std::move(image), repeat});
  return static_cast<std::int32_t>(images_.size() - 1);
}

void Renderer3D::draw_textured_quad(TexturePtr texture, const glm::mat4& model, Rgba8 tint,
                                    bool double_sided) {
  if (!texture || !texture->pixels() || texture->pixels()->empty() || tint.a == 0) {
    return;
  }
  const std::int32_t index = add_image(texture->pixels(), false);
  const glm::mat4 model_view = view_ * model;
  // A unit square around the origin, so the model matrix alone sets its size and place. The tint
  // is used unlit.
  const glm::vec3 corners[4] = {
      {-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
  const glm::vec2 uvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  glm::vec3 view[4];
  ClipVertex clip[4];
  for (int i = 0; i < 4; ++i) {
    const glm::vec4 v = model_view * glm::vec4(corners[i], 1.0f);
    view[i] = glm::vec3(v);
    clip[i] = {projection_ * v, uvs[i]};
  }
  const bool perspective = perspective_;
  // Wound to face -Z, the side the picture reads from.
  for (const auto& [i0, i1, i2] : {std::array<int, 3>{0, 2, 1}, std::array<int, 3>{0, 3, 2}}) {
    pending_.triangles_in++;
    const glm::vec3 n = glm::cross(view[i1] - view[i0], view[i2] - view[i0]);
    const bool back = perspective ? glm::dot(n, view[i0]) >= 0.0f : n.z >= 0.0f;
    if (back && !double_sided) {
      ++pending_.culled;
      continue;
    }
    const float depth = (view[i0].z + view[i1].z + view[i2].z) / 3.0f;
    const ClipVertex tri[3] = {clip[i0], clip[i1], clip[i2]};
    submit(tri, depth, tint, index);
  }
}

void Renderer3D::draw_text(TextRenderer& text, std::string_view s, int font_size, FontWeight weight,
                           Rgba8 color, const glm::mat4& model, float height) {
  // Rendered at full opacity, with the alpha applied later as a tint, so text that fades asks for
  // the same rendered block at every step.
  TexturePtr texture =
      text.render(s, font_size, weight, color.with_alpha(255), 0.0f, TextHAlign::Center, 1.0f, true);
  if (!texture || texture->height() <= 0) {
    return;
  }
  const float aspect = static_cast<float>(texture->width()) / static_cast<float>(texture->height());
  // The height is given in model units and the width follows from the texture: 200 x 50 pixels at
  // height 0.5 becomes 2.0 wide.
  const glm::mat4 sized = glm::scale(model, glm::vec3(height * aspect, height, 1.0f));
  draw_textured_quad(std::move(texture), sized, Rgba8::white().with_alpha(color.a), true);
}

void Renderer3D::submit(const ClipVertex (&tri)[3], float depth, Rgba8 color, std::int32_t texture) {
  // Fast paths: wholly inside every plane, or wholly outside one.
  bool all_inside = true;
  // The near and far conditions add up to 2w >= 0, which keeps points behind the eye away from the
  // divide in to_raster(). The guard planes allow x and y up to 4w, so on a 720-wide viewport at 0
  // the screen x stays between -1080 and 1800.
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
  // Sutherland-Hodgman clipping: each plane reads the polygon from one buffer and writes the cut
  // one to the other, then the roles swap. A convex polygon gains at most one corner per plane.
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
        // The two distances have opposite signs here, so the divisor is never zero. With dp = 3
        // and dq = -1 the cut lies at t = 0.75. Interpolating before the divide by w keeps texture
        // coordinates correct in perspective.
        const float t = dp / (dp - dq);
        out[out_count++] = {p.clip + (q.clip - p.clip) * t, p.uv + (q.uv - p.uv) * t};
      }
    }
    count = out_count;
    src = 1 - src;
    // Nothing is left inside. The triangle was counted as clipped and is not counted as culled as
    // well.
    if (count < 3) {
      return;
    }
  }
  emit(buffers[src], count, depth, color, texture);
}

detail::RasterVertex Renderer3D::to_raster(const ClipVertex& v) const {
  const float inv_w = 1.0f / v.clip.w;
  detail::RasterVertex r;
  r.x = viewport_.x + (v.clip.x * inv_w + 1.0f) * 0.5f * viewport_.w;
  // Clip-space y points up and canvas y points down, hence the flip: y = w lands on the viewport's
  // top edge.
  r.y = viewport_.y + (1.0f - v.clip.y * inv_w) * 0.5f * viewport_.h;
  // A larger near value means closer. With w = 4 and a bias of 1 it drops from 0.25 to 0.2. The
  // lower bound keeps a strongly negative bias from giving zero or a negative distance. q stays
  // unbiased, so the bias shifts depth without distorting the texture.
  if (perspective_) {
    // 1 / w is the inverse distance along the view axis; the bias moves the point away.
    r.near = bias_ != 0.0f ? 1.0f / std::max(v.clip.w + bias_, 1e-6f) : inv_w;
    r.q = inv_w;
  } else {
    // Without perspective, depth is linear in clip z. The projection's z scale turns the bias from
    // view units into the same range.
    r.near = 1.0f - v.clip.z * inv_w - bias_ * std::fabs(projection_[2][2]);
    r.q = 1.0f;
  }
  r.u = v.uv.x;
  r.v = v.uv.y;
  return r;
}

void Renderer3D::emit(const ClipVertex* poly, std::size_t count, float depth, Rgba8 color,
                      std::int32_t texture) {
  // Textured triangles go with the blended ones whatever their tint, since single texels may be
  // translucent.
  const bool blend = texture >= 0 || !color.opaque();
  const detail::RasterVertex first = to_raster(poly[0]);
  detail::RasterVertex prev = to_raster(poly[1]);
  // Splits the convex polygon into a fan around its first corner, so 5 corners give 3 triangles.
  // At least 3 corners are required. All pieces keep the depth of the uncut triangle.
  for (std::size_t i = 2; i < count; ++i) {
    const detail::RasterVertex next = to_raster(poly[i]);
    Triangle tri;
    tri.depth = depth;
    tri.order = static_cast<std::uint32_t>(queue_.size());
    tri.texture = texture;
    tri.blend = blend;
    tri.corners[0] = first;
    tri.corners[1] = prev;
    tri.corners[2] = next;
    tri.color = color;
    queue_.push_back(tri);
    prev = next;
  }
}

bool Renderer3D::begin_raster() {
  // Boxes exclude their right and bottom ends: a clip 500 wide at x = 0 covers pixels 0 to 499.
  detail::PixelBox clip{0, 0, canvas_.x, canvas_.y};
  if (SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE) {
    SDL_Rect r{};
    SDL_RenderGetClipRect(renderer_, &r);
    clip = clip.intersect({r.x, r.y, r.x + r.w, r.y + r.h});
  }
  if (headless_surface_ != nullptr) {
    // Everything SDL was asked to draw so far lands first; then the 3D goes straight on top.
    SDL_RenderFlush(renderer_);
    // The pitch is in bytes and the rasteriser counts 32-bit pixels. The size is capped at the
    // canvas because the surface may be larger, being shared by both orientations.
    raster_.begin(static_cast<std::uint32_t*>(headless_surface_->pixels), headless_surface_->pitch / 4,
                  std::min(canvas_.x, headless_surface_->w), std::min(canvas_.y, headless_surface_->h), clip);
    return true;
  }
  // Texture and pixel buffer are rebuilt together when the canvas size changes, so one stride fits
  // both. If creation fails, the texture stays null and the next flush tries again.
  if (layer_size_ != canvas_ || layer_texture_ == nullptr) {
    if (layer_texture_ != nullptr) {
      SDL_DestroyTexture(layer_texture_);
    }
    layer_texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, canvas_.x, canvas_.y);
    if (layer_texture_ == nullptr) {
      layer_size_ = {0, 0};
      return false;
    }
    SDL_SetTextureBlendMode(layer_texture_, SDL_BLENDMODE_BLEND);
    layer_size_ = canvas_;
    layer_.assign(static_cast<std::size_t>(canvas_.x) * static_cast<std::size_t>(canvas_.y), 0u);
  }
  raster_.begin(layer_.data(), canvas_.x, canvas_.x, canvas_.y, clip);
  return true;
}

void Renderer3D::end_raster() {
  // Only the touched box is uploaded, copied and cleared, so the cost follows the area drawn
  // rather than the canvas size.
  const detail::PixelBox& box = raster_.touched();
  if (box.empty()) {
    return;
  }
  ++pending_.batches;
  if (headless_surface_ != nullptr) {
    return;
  }
  const SDL_Rect rect{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
  const std::size_t stride = static_cast<std::size_t>(canvas_.x);
  std::uint32_t* first = layer_.data() + static_cast<std::size_t>(box.y0) * stride + static_cast<std::size_t>(box.x0);
  // The pitch is that of a full canvas row even though the rectangle is narrower, because the
  // source rows lie a whole row apart. Clearing has to wait until this call has taken the pixels.
  SDL_UpdateTexture(layer_texture_, &rect, first, canvas_.x * 4);
  SDL_RenderCopy(renderer_, layer_texture_, &rect, &rect);
  // Transparent again for the next flush.
  for (int y = 0; y < rect.h; ++y) {
    std::memset(first + static_cast<std::size_t>(y) * stride, 0, static_cast<std::size_t>(rect.w) * 4);
  }
}

void Renderer3D::flush_3d() {
  // If draws were made but every triangle was dropped, their counts are still published; a flush
  // with no draws keeps the previous statistics. Images are released here too, since a mesh adds
  // its texture before its triangles are culled.
  if (queue_.empty()) {
    if (pending_.triangles_in > 0) {
      stats_ = pending_;
      pending_ = {};
    }
    images_.clear();
    return;
  }
  // Counted after clipping, so it can exceed triangles_in: one triangle cut to 5 corners adds 3.
  pending_.triangles_out = queue_.size();
  if (begin_raster()) {
    // Opaque first, in any order: the depth test sorts them out.
    sort_scratch_.clear();
    for (std::size_t i = 0; i < queue_.size(); ++i) {
      const Triangle& t = queue_[i];
      if (t.blend) {
        sort_scratch_.push_back(static_cast<std::uint32_t>(i));
      } else {
        raster_.fill(t.corners, t.color);
      }
    }
    // Then what blends, far to near, over what is in front of nothing nearer.
    std::sort(sort_scratch_.begin(), sort_scratch_.end(), [this](std::uint32_t a, std::uint32_t b) {
      const Triangle& ta = queue_[a];
      const Triangle& tb = queue_[b];
      // Larger depth is farther, so 9 is drawn before 4. std::sort does not keep equal elements in
      // order, so ties are settled by queue position and later draws end up on top.
      return ta.depth != tb.depth ? ta.depth > tb.depth : ta.order < tb.order;
    });
    for (const std::uint32_t index : sort_scratch_) {
      const Triangle& t = queue_[index];
      if (t.texture >= 0) {
        const Image& image = images_[static_cast<std::size_t>(t.texture)];
        raster_.textured(t.corners, t.color, *image.pixels, image.repeat);
      } else {
        raster_.fill(t.corners, t.color);
      }
    }
    end_raster();
  }
  // Runs even when no layer could be created, in which case the queued triangles are dropped
  // rather than carried into the next frame.
  queue_.clear();
  images_.clear();
  stats_ = pending_;
  pending_ = {};
}

}  // namespace qb::platform
