#pragma once
#include "platform/ui/UiPart.h"
#include "platform/engine/Math.h"

namespace qb::platform {

enum class GraphicKind { Panel, Image, Text };

// Something the UI draws in its element's rect. By default graphics do not catch the pointer;
// set raycast_target to make one block taps (a modal backdrop, a card that swallows clicks).
class Graphic : public UiPart {
 public:
  UiPartKind ui_part() const override { return UiPartKind::Graphic; }
  Color color{1, 1, 1, 1};
  bool raycast_target = false;

  virtual GraphicKind kind() const = 0;
};

}  // namespace qb::platform
