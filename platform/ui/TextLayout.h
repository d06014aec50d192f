#pragma once
// Line breaking, best fit and alignment of a Text in its rect. The drawing layer passes a measure
// that uses its fonts; headless code and tests use the estimate.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Rect.h"

namespace qb::platform {

class Text;

// Width in reference units of a single line of UTF-8 text at `font_size`.
using TextMeasure = std::function<float(std::string_view utf8, float font_size, bool bold)>;

// Average advance of a sans-serif face: 0.55 em per code point (0.58 bold), 1 em for wide
// characters (CJK, emoji).
float estimate_text_width(std::string_view utf8, float font_size, bool bold);

inline constexpr float kLineHeight = 1.2f;  // line height in ems before Text::line_spacing

struct TextLine {
  std::string text;
  Vec2 position{0.0f};  // top left of the line box, screen reference units
  float width = 0.0f;   // reference units
};

struct TextLayout {
  float font_size = 0.0f;    // the size used (best fit may change it)
  float line_height = 0.0f;  // reference units between line tops
  std::vector<TextLine> lines;
  Vec2 size{0.0f};           // the block: widest line by lines * line_height
  bool fits = true;          // false when the block overflows the rect
};

TextLayout layout_text(const Text& text, const Rect& box, const TextMeasure& measure = estimate_text_width);

// What a Text shows in `box`: its text, or for an `ellipsis` text too wide at its smallest size, the
// longest start of it (whole code points) followed by "…" that fits.
std::string shown_text(const Text& text, const Rect& box, const TextMeasure& measure = estimate_text_width);

}  // namespace qb::platform
