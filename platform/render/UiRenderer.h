#pragma once

#include <cstddef>
#include <string>

#include "platform/engine/Math.h"
#include "platform/render/LruCache.h"
#include "platform/render/Rgba8.h"
#include "platform/render/Texture.h"

namespace qb::platform {

class Device;
class Image;
class InputField;
class Panel;
class RenderContext;
class SpriteAtlas;
class Text;
class UiSystem;
struct Rect;
struct UiDrawItem;

// Draws every active canvas of a device's UI, back to front, from the UI system's draw list:
// panels (rounded, bordered, with soft shadows; buttons show their pressed and disabled looks),
// images (procedural sprites, tinted, with fill amounts), texts (size, alignment, wrap, best fit,
// line breaks, shadows) and the caret of the focused input field, blinking.
class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();

  void draw(Device& device, RenderContext& context, SpriteAtlas& atlas);

 private:
  void draw_panel(RenderContext& context, const Panel& panel, const UiDrawItem& item, float scale);
  void draw_image(Device& device, RenderContext& context, SpriteAtlas& atlas, const Image& image,
                  const UiDrawItem& item);
  void draw_text(RenderContext& context, const Text& text, const UiDrawItem& item, float scale);
  // The text of an input field: clipped to its box, scrolled to keep the caret in view, with the caret.
  void draw_field_text(RenderContext& context, const InputField& field, const Text& text,
                       const UiDrawItem& item, float scale, double now);
  // A soft shadow of the panel rect `r` moved by `offset`, faded by `fade`; `covered`: an opaque
  // panel hides its middle.
  void draw_shadow(RenderContext& context, const Rect& r, float radius, Vec2 offset, int blur, Rgba8 color,
                   float fade, bool covered);
  const Texture* shadow(RenderContext& context, int width, int height, int radius, int blur, Rgba8 color);

  LruCache<std::string, Texture> shadows_;
  const InputField* caret_field_ = nullptr;  // the field the caret blinks in (identity only)
  std::string caret_text_;                   // its text and caret when the blink last restarted
  size_t caret_at_ = 0;
  double caret_since_ = 0.0;                 // device unscaled seconds
};

}  // namespace qb::platform
