#pragma once

#include <array>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/model/Mesh3D.h"

namespace qb::platform {

class Camera;
class Device;
class RenderContext;
class SpriteAtlas;
class SpriteRenderer;

// Draws a scene's world through its main camera: meshes and 3D text (flat-shaded, one light,
// hidden by what is in front of them pixel by pixel), then sprites by sorting order and from far to near.
// World-to-screen uses the engine camera's own view and projection, so what is drawn sits exactly
// where Camera::world_to_screen_point says (taps and games rely on that).
class WorldRenderer {
 public:
  WorldRenderer();

  void draw(Device& device, RenderContext& context, SpriteAtlas& atlas, const Camera& camera);

 private:
  struct QueuedSprite {
    const SpriteRenderer* sprite;
    float depth;     // world units in front of the camera
    size_t order;    // scene order, for a stable draw among equals
  };

  void draw_meshes(Device& device, RenderContext& context, SpriteAtlas& atlas);
  void draw_text_meshes(Device& device, RenderContext& context);
  void draw_sprites(Device& device, RenderContext& context, SpriteAtlas& atlas);
  // Screen reference units (y down) of a world point, and its distance in front of the camera.
  Vec3 to_screen(Vec3 world) const;

  std::array<Mesh3D, 6> meshes_;  // by PrimitiveMesh
  Mat4 view_projection_{1.0f};
  Mat4 view_{1.0f};
  Vec2 screen_{720.0f, 1280.0f};
  std::vector<QueuedSprite> sprites_;  // scratch, reused between frames
};

}  // namespace qb::platform
