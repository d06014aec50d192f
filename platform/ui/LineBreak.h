#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace qb::platform {

// The one line breaker of the app: the UI's text layout and the text renderer both use it.

// One laid-out line: a view into the source text (no line break, no edge spaces) and its
// width in the units the measure function returns.
struct TextLayoutLine {
  std::string_view text;
  float width = 0.0f;
};

// Breaks UTF-8 text into lines: at every "\n" ("\r\n" too) and, when max_width > 0, greedily
// between words so that each line fits max_width. A word wider than max_width on its own is
// split between characters. Empty paragraphs yield empty lines, so "a\n\nb" has three lines.
// `measure` returns the drawn width of a run of text.
std::vector<TextLayoutLine> layout_lines(std::string_view text, float max_width,
                                         const std::function<float(std::string_view)>& measure);

// The byte length of the UTF-8 sequence starting at text[i]; malformed bytes count as one.
std::size_t utf8_char_length(std::string_view text, std::size_t i);

}  // namespace qb::platform
