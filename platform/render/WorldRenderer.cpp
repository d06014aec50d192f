#include "platform/render/WorldRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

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

}  // namespace

WorldRenderer::WorldRenderer()
    : meshes_{Mesh3D::cube(),     Mesh3D::sphere(20, 12), quad_facing_minus_z(),
              Mesh3D::disc(28),   Mesh3D::cylinder(20),   Mesh3D::capsule(16, 8)} {}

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
  // The 3D renderer's view space looks along -Z. Half a turn about Y maps the engine's view space
  // (looking along +Z) onto it; a turn is a rotation, so windings and lighting stay right, and the
  // projection takes the turn back out, so clip space is exactly the engine camera's.
  const Mat4 turn = glm::scale(Mat4(1.0f), Vec3{-1.0f, 1.0f, -1.0f});
  r3d.set_view_projection(turn * view_, projection * turn, !camera.orthographic);
  r3d.set_light(world_light());

  draw_meshes(device, context);
  draw_text_meshes(device, context);
  r3d.flush_3d();
  draw_sprites(device, context, atlas);
}

void WorldRenderer::draw_meshes(Device& device, RenderContext& context) {
  Renderer3D& r3d = context.renderer3d();
  for (const MeshRenderer* m : device.scene()->find_components<MeshRenderer>()) {
    if (!m->enabled() || m->color.a <= 0.0f) continue;
    MeshDraw how;
    how.color = to_rgba8(m->color);
    how.lit = m->lit;
    how.cull_back = !m->double_sided;
    r3d.draw_mesh(meshes_[static_cast<size_t>(m->mesh)], m->transform().world_matrix(), how);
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
    const TextHAlign align = anchor.x < 0.25f ? TextHAlign::Left
                             : anchor.x > 0.75f ? TextHAlign::Right
                                                : TextHAlign::Center;
    const Rgba8 color = to_rgba8(t->color);
    TexturePtr texture = text.render(t->text, size, weight, color.with_alpha(255), 0.0f, align);
    if (!texture || texture->height() <= 0) continue;
    const int line = std::max(1, text.line_height(size, weight));
    const float lines = std::max(1.0f, std::round(static_cast<float>(texture->height()) / static_cast<float>(line)));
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
    if (!s->enabled() || s->color.a <= 0.0f) continue;
    const float depth = to_screen(s->transform().position()).z;
    if (depth < 0.0f) continue;  // behind the camera
    sprites_.push_back({s, depth, i});
  }
  std::sort(sprites_.begin(), sprites_.end(), [](const QueuedSprite& a, const QueuedSprite& b) {
    if (a.sprite->sorting_order != b.sprite->sorting_order) return a.sprite->sorting_order < b.sprite->sorting_order;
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
    const Rgba8 color = to_rgba8(s.color);
    SpriteAtlas::Lookup look;
    if (!s.sprite.empty()) {
      look = atlas.get(s.sprite, {w, h}, color);
      if (!look.texture && atlas.first_miss(s.sprite)) {
        device.log().warn("sprite '{}' of '{}' is not a known sprite; drawing a plain rectangle", s.sprite,
                          s.game_object().name());
      }
    }
    if (!look.texture) {
      const Vec2 corners[4] = {c - right + up, c + right + up, c + right - up, c - right - up};
      painter.fill_convex_polygon(corners, color);
      continue;
    }
    TextureDraw how;
    how.tint = look.tint;
    how.rotation_degrees = std::atan2(right.y, right.x) * kRad2Deg;
    how.flip_x = flip_x;
    how.flip_y = s.flip_y;
    painter.draw_texture(*look.texture, {c.x - w * 0.5f, c.y - h * 0.5f, w, h}, how);
  }
}

}  // namespace qb::platform
