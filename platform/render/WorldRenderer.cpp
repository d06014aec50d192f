#include "platform/render/WorldRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/ColorBytes.h"
#include "platform/render/Painter2D.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Renderer3D.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/SpriteRenderer.h"
#include "platform/render/model/TextMesh.h"

namespace qb::platform {
namespace {

// The engine's quad faces the default camera, which looks along +Z: its front is -Z.
Mesh3D quad_facing_minus_z() {
  Mesh3D m = Mesh3D::quad();
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) std::swap(m.indices[i + 1], m.indices[i + 2]);
  return m;
}

// Lit from above, from the camera's side and a little from the left: the three faces of a cube a
// default camera sees all differ in brightness.
Light3D world_light() {
  Light3D light;
  light.direction = {0.45f, -1.0f, 0.6f};
  return light;
}

// The texture over a quad given by its corners on screen: top left, top right, bottom right,
// bottom left.
void draw_quad(RenderContext& context, const Texture& texture, const Vec2 (&corners)[4], Rgba8 tint) {
  static constexpr float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].position = {corners[i].x, corners[i].y};
    v[i].color = {tint.r, tint.g, tint.b, tint.a};
    v[i].tex_coord = {kUv[i][0], kUv[i][1]};
  }
  SDL_SetTextureBlendMode(texture.sdl(), SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(context.sdl_renderer(), texture.sdl(), v, 4, kIndices, 6);
}

// The picture repeated and shifted over a quad as a material's tiling and offset ask: the
// picture's space from offset to offset + scale is cut at whole pictures, and each piece is drawn
// with its part of the texture. p(s, t) is the screen point at s across (0 left) and t up
// (0 bottom) the sprite.
template <typename ScreenPoint>
void draw_tiled(RenderContext& context, const Texture& texture, const Material& material, Rgba8 tint,
                const ScreenPoint& p) {
  // Pieces per axis are capped; tiny scales show a sliver of one picture.
  constexpr float kMaxRepeats = 32.0f;
  const Vec2 scale{std::clamp(std::fabs(material.texture_scale.x), 1e-3f, kMaxRepeats),
                   std::clamp(std::fabs(material.texture_scale.y), 1e-3f, kMaxRepeats)};
  auto cuts = [](float from, float length) {
    std::vector<float> out{from};
    for (float k = std::floor(from) + 1.0f; k < from + length; k += 1.0f) out.push_back(k);
    out.push_back(from + length);
    return out;
  };
  const std::vector<float> us = cuts(material.texture_offset.x, scale.x);
  const std::vector<float> vs = cuts(material.texture_offset.y, scale.y);
  std::vector<SDL_Vertex> vertices;
  vertices.reserve((us.size() - 1) * (vs.size() - 1) * 6);
  const SDL_Color c{tint.r, tint.g, tint.b, tint.a};
  for (size_t i = 0; i + 1 < us.size(); ++i) {
    const float cell_u = std::floor(us[i]);
    const float u0 = us[i] - cell_u, u1 = us[i + 1] - cell_u;
    const float s0 = (us[i] - us.front()) / scale.x, s1 = (us[i + 1] - us.front()) / scale.x;
    for (size_t j = 0; j + 1 < vs.size(); ++j) {
      const float cell_v = std::floor(vs[j]);
      // Texture rows run top down; v runs bottom up.
      const float r0 = 1.0f - (vs[j] - cell_v), r1 = 1.0f - (vs[j + 1] - cell_v);
      const float t0 = (vs[j] - vs.front()) / scale.y, t1 = (vs[j + 1] - vs.front()) / scale.y;
      const Vec2 a = p(s0, t0), b = p(s1, t0), d = p(s1, t1), e = p(s0, t1);
      const SDL_Vertex quad[4] = {{{a.x, a.y}, c, {u0, r0}},
                                  {{b.x, b.y}, c, {u1, r0}},
                                  {{d.x, d.y}, c, {u1, r1}},
                                  {{e.x, e.y}, c, {u0, r1}}};
      for (int k : {0, 1, 2, 0, 2, 3}) vertices.push_back(quad[k]);
    }
  }
  SDL_SetTextureBlendMode(texture.sdl(), SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(context.sdl_renderer(), texture.sdl(), vertices.data(),
                     static_cast<int>(vertices.size()), nullptr, 0);
}

}  // namespace

WorldRenderer::WorldRenderer()
    : meshes_{Mesh3D::cube(),   Mesh3D::sphere(20, 12), quad_facing_minus_z(),
              Mesh3D::disc(28), Mesh3D::cylinder(20),   Mesh3D::capsule(16, 8)} {}

Vec3 WorldRenderer::to_screen(Vec3 world) const {
  // The arithmetic of Camera::world_to_screen_point, with the matrices computed once a frame.
  const Vec4 view = view_ * Vec4(world, 1.0f);
  const Vec4 clip = view_projection_ * Vec4(world, 1.0f);
  const float w = clip.w != 0.0f ? clip.w : 1.0f;
  const float nx = clip.x / w;
  const float ny = clip.y / w;
  return {(nx + 1.0f) * 0.5f * screen_.x, (1.0f - (ny + 1.0f) * 0.5f) * screen_.y, view.z};
}

void WorldRenderer::draw(Device& device, RenderContext& context, SpriteAtlas& atlas, const Camera& camera) {
  if (!device.scene()) return;
  view_ = camera.view_matrix();
  const Mat4 projection = camera.projection_matrix();
  view_projection_ = projection * view_;
  screen_ = device.screen_size();

  Renderer3D& r3d = context.renderer3d();
  r3d.set_viewport(context.bounds());
  r3d.set_view_projection(view_, projection, !camera.orthographic);
  r3d.set_light(world_light());

  draw_meshes(device, context, atlas);
  draw_text_meshes(device, context);
  r3d.flush_3d();
  draw_sprites(device, context, atlas);
}

void WorldRenderer::draw_meshes(Device& device, RenderContext& context, SpriteAtlas& atlas) {
  Renderer3D& r3d = context.renderer3d();
  for (const MeshRenderer* m : device.scene()->find_components<MeshRenderer>()) {
    if (!m->enabled()) continue;
    const Color color = m->drawn_color();
    if (color.a <= 0.0f) continue;
    MeshDraw how;
    how.color = to_rgba8(color);
    how.lit = m->lit;
    how.cull_back = !m->double_sided;
    const Mesh3D& shape = m->custom_mesh ? *m->custom_mesh : meshes_[static_cast<size_t>(m->mesh)];
    const Material& material = m->current_material();
    if (!material.texture.empty()) {
      how.texture = atlas.picture(material.texture);
      if (!how.texture && atlas.first_miss(material.texture)) {
        device.log().warn("texture '{}' of '{}' is not a known sprite; drawing its colour only", material.texture,
                          m->game_object().name());
      }
      how.texture_offset = material.texture_offset;
      how.texture_scale = material.texture_scale;
    }
    r3d.draw_mesh(shape, m->transform().world_matrix(), how);
  }
}

void WorldRenderer::draw_text_meshes(Device& device, RenderContext& context) {
  Renderer3D& r3d = context.renderer3d();
  TextRenderer& text = context.text();
  for (const TextMesh* t : device.scene()->find_components<TextMesh>()) {
    if (!t->enabled() || t->text.empty() || t->color.a <= 0.0f || t->character_size <= 0.0f) continue;
    const int size = std::clamp(t->font_size, 8, 256);
    const FontWeight weight = t->bold ? FontWeight::Bold : FontWeight::Regular;
    const Vec2 anchor = TextMesh::anchor_fraction(t->anchor);
    const TextHAlign align = anchor.x < 0.25f   ? TextHAlign::Left
                             : anchor.x > 0.75f ? TextHAlign::Right
                                                : TextHAlign::Center;
    const Rgba8 color = to_rgba8(t->color);
    TexturePtr texture = text.render(t->text, size, weight, color.with_alpha(255), 0.0f, align, 1.0f, true);
    if (!texture || texture->height() <= 0) continue;
    const int line = std::max(1, text.line_height(size, weight));
    const float lines =
        std::max(1.0f, std::round(static_cast<float>(texture->height()) / static_cast<float>(line)));
    const float height = t->character_size * lines;
    const float width = height * static_cast<float>(texture->width()) / static_cast<float>(texture->height());
    // Local y is up: the upper-left anchor (0, 0) puts the block below and right of the origin.
    const Vec3 offset{(0.5f - anchor.x) * width, (anchor.y - 0.5f) * height, 0.0f};
    Mat4 model = glm::translate(t->transform().world_matrix(), offset);
    model = glm::scale(model, Vec3{width, height, 1.0f});
    r3d.draw_textured_quad(std::move(texture), model, Rgba8::white().with_alpha(color.a), true);
  }
}

void WorldRenderer::draw_sprites(Device& device, RenderContext& context, SpriteAtlas& atlas) {
  sprites_.clear();
  const auto all = device.scene()->find_components<SpriteRenderer>();
  for (size_t i = 0; i < all.size(); ++i) {
    const SpriteRenderer* s = all[i];
    if (!s->enabled() || s->drawn_color().a <= 0.0f) continue;
    const float depth = to_screen(s->transform().position()).z;
    if (depth < 0.0f) continue;  // behind the camera
    sprites_.push_back({s, depth, i});
  }
  std::sort(sprites_.begin(), sprites_.end(), [](const QueuedSprite& a, const QueuedSprite& b) {
    if (a.sprite->sorting_order != b.sprite->sorting_order)
      return a.sprite->sorting_order < b.sprite->sorting_order;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.order < b.order;
  });

  Painter2D& painter = context.painter();
  for (const QueuedSprite& q : sprites_) {
    const SpriteRenderer& s = *q.sprite;
    const Mat4 m = s.transform().world_matrix();
    const Vec2 half = s.size * 0.5f;
    const Vec3 c3 = to_screen(Vec3(m * Vec4(0.0f, 0.0f, 0.0f, 1.0f)));
    const Vec2 c{c3.x, c3.y};
    Vec2 right = Vec2(to_screen(Vec3(m * Vec4(half.x, 0.0f, 0.0f, 1.0f)))) - c;
    const Vec2 up = Vec2(to_screen(Vec3(m * Vec4(0.0f, half.y, 0.0f, 1.0f)))) - c;
    const float w = 2.0f * glm::length(right);
    const float h = 2.0f * glm::length(up);
    if (w < 0.5f || h < 0.5f) continue;
    const float reach = std::max(w, h);
    if (c.x < -reach || c.y < -reach || c.x > screen_.x + reach || c.y > screen_.y + reach) continue;
    bool flip_x = s.flip_x;
    // On screen (y down) an unmirrored sprite has right x up < 0; a negative scale mirrors it.
    if (right.x * up.y - right.y * up.x > 0.0f) {
      flip_x = !flip_x;
      right = -right;
    }
    const Rgba8 color = to_rgba8(s.drawn_color());
    const std::string& picture = s.picture();
    const Material& material = s.current_material();
    const bool tiled = !picture.empty() && material.tiled();
    SpriteAtlas::Lookup look;
    if (!picture.empty()) {
      // A tiled picture is drawn at the size of one repeat.
      const Vec2 size = tiled ? Vec2{w / std::clamp(std::fabs(material.texture_scale.x), 1e-3f, 32.0f),
                                     h / std::clamp(std::fabs(material.texture_scale.y), 1e-3f, 32.0f)}
                              : Vec2{w, h};
      look = atlas.get(picture, size, color, flip_x, s.flip_y);
      if (!look.texture && atlas.first_miss(picture)) {
        device.log().warn("sprite '{}' of '{}' is not a known sprite; drawing a plain rectangle", picture,
                          s.game_object().name());
      }
    }
    const Vec2 corners[4] = {c - right + up, c + right + up, c + right - up, c - right - up};
    if (!look.texture || !*look.texture) {
      painter.fill_convex_polygon(corners, color);
      continue;
    }
    if (tiled) {
      draw_tiled(context, *look.texture, material, look.tint, [&](float sx, float ty) {
        return c + right * (2.0f * sx - 1.0f) + up * (2.0f * ty - 1.0f);
      });
      continue;
    }
    if (right.x > 0.0f && std::fabs(right.y) < 1e-3f * right.x) {
      // Upright: an unscaled copy at whole units, the software renderer's fast path.
      const float tw = static_cast<float>(look.texture->width());
      const float th = static_cast<float>(look.texture->height());
      TextureDraw how;
      how.tint = look.tint;
      painter.draw_texture(*look.texture, {std::round(c.x - tw * 0.5f), std::round(c.y - th * 0.5f), tw, th},
                           how);
      continue;
    }
    // Turned: a textured quad (a turned copy would make a new surface for every sprite).
    draw_quad(context, *look.texture, corners, look.tint);
  }
}

}  // namespace qb::platform
