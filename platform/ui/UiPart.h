#pragma once
#include "platform/engine/Component.h"

namespace qb::platform {

enum class UiPartKind { RectTransform, Canvas, CanvasGroup, Graphic, Selectable, Layout };

// Base of the UI components, so the UI walks (run every frame) classify a component with one cast.
class UiPart : public Component {
 public:
  virtual UiPartKind ui_part() const = 0;
};

}  // namespace qb::platform
