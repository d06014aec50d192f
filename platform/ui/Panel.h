#pragma once
#include <optional>

#include "platform/ui/Graphic.h"

namespace qb::platform {

struct Shadow {
  Vec2 offset{0.0f, 6.0f};          // reference units, y down
  float blur = 12.0f;               // reference units of soft edge
  Color color{0.0f, 0.0f, 0.0f, 0.35f};
};

// A filled rounded rectangle with an optional border and drop shadow.
class Panel : public Graphic {
 public:
  float corner_radius = 0.0f;  // reference units; the drawing clamps it to half the shorter side
  Color border_color{0, 0, 0, 0};
  float border_width = 0.0f;   // reference units, drawn inside the rect
  std::optional<Shadow> shadow;

  GraphicKind kind() const override { return GraphicKind::Panel; }
};

}  // namespace qb::platform
