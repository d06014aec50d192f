#pragma once
#include <memory>
#include <string>

#include "platform/engine/Math.h"

namespace qb::platform {

// How a surface looks: a colour (alpha < 1 blends with what is behind) and optionally a picture
// stretched over it. The picture is a sprite name ("circle", "star", ... or one a game defined);
// texture_scale repeats it across the surface (tiling) and texture_offset shifts it, in
// pictures: changing the offset a little every frame scrolls it (a sky, a road).
struct Material {
  Color color{1, 1, 1, 1};
  std::string texture;
  Vec2 texture_offset{0.0f, 0.0f};
  Vec2 texture_scale{1.0f, 1.0f};

  bool tiled() const { return texture_offset != Vec2{0.0f, 0.0f} || texture_scale != Vec2{1.0f, 1.0f}; }
  friend bool operator==(const Material&, const Material&) = default;
};

// A material several renderers draw with: changing it changes all of them.
using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr make_material(Color color = {1, 1, 1, 1}, std::string texture = {}) {
  auto m = std::make_shared<Material>();
  m->color = color;
  m->texture = std::move(texture);
  return m;
}

// The material slot of a renderer.
//
// shared_material() is the material as it is shared (null: a plain white default). material()
// gives this renderer a copy of its own the first time it is asked for (later changes to the
// shared one no longer reach it) and returns that copy from then on. set_shared_material()
// puts the renderer back on a shared material.
class MaterialSlot {
 public:
  const MaterialPtr& shared_material() const { return material_; }
  void set_shared_material(MaterialPtr material) {
    material_ = std::move(material);
    own_ = false;
  }
  Material& material();
  bool has_own_material() const { return own_; }
  // What is drawn: the renderer's own copy, else the shared material, else the default.
  const Material& current_material() const;

 private:
  MaterialPtr material_;
  bool own_ = false;
};

// Component-wise product of two colours (a material's colour and a renderer's tint).
inline Color multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace qb::platform
