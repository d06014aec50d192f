#pragma once
#include "platform/ui/UiPart.h"

namespace qb::platform {

// Fades or locks a whole UI subtree: for overlays, popups and panels that slide in.
class CanvasGroup : public UiPart {
 public:
  UiPartKind ui_part() const override { return UiPartKind::CanvasGroup; }
  float alpha = 1.0f;           // multiplies the alpha of every graphic below, [0, 1]
  bool interactable = true;     // false turns off every button, toggle and field below
  bool blocks_raycasts = true;  // false lets the pointer through the whole subtree
};

}  // namespace qb::platform
