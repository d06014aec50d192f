#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/model/Material.h"

namespace qb::platform {

// A flat picture in the world: a procedural sprite ("circle", "balloon", "star", ...; empty = a
// plain rectangle) centred on the object, turned with its rotation about Z and scaled by its
// transform. Hidden while disabled. Sprites draw over the 3D world, by sorting_order, then from
// far to near.
//
// Its material (MaterialSlot) multiplies its colour into the tint, gives the picture when
// `sprite` is empty, and tiles and scrolls the picture (texture_scale, texture_offset).
class SpriteRenderer : public Component, public MaterialSlot {
 public:
  std::string sprite;
  Color color{1, 1, 1, 1};  // tint, times the material's colour; alpha fades the sprite
  Vec2 size{1.0f, 1.0f};    // world units before the transform's scale
  bool flip_x = false;      // mirror left-right
  bool flip_y = false;      // mirror top-bottom
  int sorting_order = 0;    // higher draws on top

  // The picture drawn: `sprite`, else the material's texture (empty: a plain rectangle).
  const std::string& picture() const { return sprite.empty() ? current_material().texture : sprite; }
  // The tint drawn: the material's colour times `color`.
  Color drawn_color() const { return multiply(current_material().color, color); }

  // The size in world units after the scale of the object and its parents.
  Vec2 world_size() const;
  // World position of the sprite's centre.
  Vec3 world_center() const;
  // Whether a world point lies on the sprite's rectangle (its own plane, rotation included).
  bool contains(Vec2 world_point) const;
};

}  // namespace qb::platform
