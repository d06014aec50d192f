/*
 * Turns a device's state into one frame on the context's canvas, back to front: background, world,
 * UI, overlay. The atlas is shared by all three drawing passes, and once detach() has run, draw()
 * does nothing.
 */
#include "platform/render/SceneRenderer.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/render/ColorBytes.h"
#include "platform/render/OverlayRenderer.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Renderer3D.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/UiRenderer.h"
#include "platform/render/WorldRenderer.h"
#include "platform/ui/Theme.h"

namespace qb::platform {

SceneRenderer::SceneRenderer(RenderContext& context)
    : context_(&context),
      atlas_(std::make_unique<SpriteAtlas>(context.sdl_renderer())),
      world_(std::make_unique<WorldRenderer>()),
      ui_(std::make_unique<UiRenderer>()),
      overlay_(std::make_unique<OverlayRenderer>()) {}

SceneRenderer::~SceneRenderer() = default;

// Must run while the context is still alive. Afterwards context() and sprites() must not be
// called, as both dereference what is cleared here.
void SceneRenderer::detach() {
  atlas_.reset();
  ui_.reset();
  context_ = nullptr;
}

void SceneRenderer::draw(Device& device) {
  if (!context_) return;
  const CanvasOrientation wanted =
      device.orientation() == Orientation::Landscape ? CanvasOrientation::Landscape : CanvasOrientation::Portrait;
  if (context_->orientation() != wanted) context_->set_orientation(wanted);

  const Camera* camera = Camera::main(device);
  Color background = camera ? camera->background : Theme::background;
  // Forced opaque, whatever alpha the camera's background carries.
  background.a = 1.0f;
  context_->begin_frame(to_rgba8(background));
  if (camera) world_->draw(device, *context_, *atlas_, *camera);
  ui_->draw(device, *context_, *atlas_);
  overlay_->draw(device, *context_, *atlas_);
  // Puts any 3D still queued onto the canvas now, so it can be read before end_frame().
  context_->renderer3d().flush_3d();
  ++frames_;
}

}  // namespace qb::platform
