#pragma once
// The layout check: looks at what the UI shows right now and reports what a person would see as
// broken. Cheap enough to run on every frame where the shown panels change (one walk of the draw
// list, one text layout per shown text, a few hit tests per shown button).
//
// Rules, for everything shown (drawn with some opacity):
// - overlap: two texts whose inked lines overlap, unless an opaque panel drawn between them covers
//   the overlap (a card over the menu, a popup over a screen);
// - clipped: a text that does not fit its rect at the size it is drawn;
// - spills: an element (a text's inked lines, a panel's or an image's rect) that reaches past the
//   nearest panel it sits in (a card, a button);
// - off canvas: an element that reaches past the edge of the screen;
// - covered: an interactable button or field whose face (centre and inner points) a press would not
//   reach because another element lies over it. Whatever blocks the whole screen (a backdrop under
//   a popup) takes the screen by design and is not counted.
// An element whose RectTransform has `layout_free` set (and all below it) is left out.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/TextLayout.h"

namespace qb::platform {

class UiSystem;

enum class LayoutProblemKind { Overlap, Clipped, Spills, OffCanvas, Covered };

struct LayoutProblem {
  LayoutProblemKind kind = LayoutProblemKind::Overlap;
  std::string first;   // the object at fault (its path of names, "Canvas/Card/Title")
  std::string second;  // the other object involved (overlap, spills, covered); empty otherwise
  std::string detail;  // what was measured, for the message
};

struct LayoutCheckOptions {
  TextMeasure measure = estimate_text_width;  // the fonts the drawing uses, where there are some
  float tolerance = 1.0f;                     // reference units an edge may be off
};

std::vector<LayoutProblem> check_layout(const UiSystem& ui, const LayoutCheckOptions& options = {});

// "overlap: 'A' and 'B' (...)", one problem.
std::string describe(const LayoutProblem& problem);

}  // namespace qb::platform
