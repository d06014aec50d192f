#pragma once
#include <optional>
#include <string>

#include "platform/ui/Graphic.h"

namespace qb::platform {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextShadow {
  Vec2 offset{0.0f, 3.0f};  // reference units, y down
  Color color{0.0f, 0.0f, 0.0f, 0.5f};
};

// A block of text laid out in its element's rect (see TextLayout for the maths). "\n" breaks lines.
class Text : public Graphic {
 public:
  std::string text;                // UTF-8
  float font_size = 32.0f;         // reference units: the height of a line before line_spacing
  bool bold = false;
  HAlign h_align = HAlign::Center;
  VAlign v_align = VAlign::Middle;
  bool wrap = true;                // break lines at spaces to fit the width
  bool best_fit = false;           // shrink (or grow) the size within [min_size, max_size] to fit
  float min_size = 12.0f;          // reference units
  float max_size = 96.0f;          // reference units
  float line_spacing = 1.0f;       // multiplies the line height
  // One line that never leaves its rect: shrunk first (with best_fit, down to min_size), then cut
  // with "…" where it is still too wide (nicknames, game names). See shown_text().
  bool ellipsis = false;
  std::optional<TextShadow> shadow;

  GraphicKind kind() const override { return GraphicKind::Text; }
};

}  // namespace qb::platform
