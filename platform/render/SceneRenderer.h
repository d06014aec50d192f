#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Subsystem.h"

namespace qb::platform {

class OverlayRenderer;
class RenderContext;
class SpriteAtlas;
class UiRenderer;
class WorldRenderer;

// Draws a device's frame into a RenderContext at the drawing step of the frame (on_draw):
// the main camera's background, the world through that camera (meshes and 3D text, then sprites),
// every active canvas of the UI, then the house banner and the share notice. A landscape scene
// switches the context to the landscape canvas.
//
// It only draws: presenting the frame (RenderContext::end_frame) is left to the front end, so the
// canvas can still be read (screenshots, tests) after the device's frame.
class SceneRenderer : public Subsystem {
 public:
  explicit SceneRenderer(RenderContext& context);
  ~SceneRenderer() override;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  RenderContext& context() { return *context_; }
  SpriteAtlas& sprites() { return *atlas_; }
  const OverlayRenderer& overlay() const { return *overlay_; }
  // Frames drawn so far.
  long long frames_drawn() const { return frames_; }

  // Draws the device's current state now (on_draw calls this).
  void draw(Device& device);
  // Lets go of the context before it is destroyed (textures included); nothing is drawn afterwards.
  void detach();
  bool attached() const { return context_ != nullptr; }

  // Asked before each frame is drawn; false skips the drawing and leaves the last frame on the
  // canvas (a window's front end skips frames that cannot look different). Unset: every frame.
  void set_draw_gate(std::function<bool(Device&)> gate) { gate_ = std::move(gate); }
  // The last frame was drawn (not skipped by the gate).
  bool drew_last_frame() const { return drew_; }

  void on_draw(Device& device) override {
    drew_ = !gate_ || gate_(device);
    if (drew_) draw(device);
  }

 private:
  RenderContext* context_;
  std::unique_ptr<SpriteAtlas> atlas_;
  std::unique_ptr<WorldRenderer> world_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<OverlayRenderer> overlay_;
  long long frames_ = 0;
  std::function<bool(Device&)> gate_;
  bool drew_ = false;
};

}  // namespace qb::platform
