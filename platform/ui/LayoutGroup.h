#pragma once
#include <optional>

#include "platform/ui/UiPart.h"
#include "platform/ui/Placement.h"
#include "platform/ui/Text.h"
#include "platform/ui/Theme.h"

namespace qb::platform {

enum class LayoutDirection { Vertical, Horizontal, Grid };

// Places the active children of its element one after another (menus, score rows) or in a grid
// (game tiles). Children keep their own size on the main axis, except LayoutFlex ones, which share
// the rest; the UiSystem lays groups out
// before it hit-tests and again before drawing, so adding, hiding or resizing children just works.
class LayoutGroup : public UiPart {
 public:
  UiPartKind ui_part() const override { return UiPartKind::Layout; }
  // Placements for a portrait and a landscape screen: the UiSystem applies the one that fits the
  // screen before it lays groups out (an element that moves aside on a wide screen).
  struct Oriented {
    Placement portrait;
    Placement landscape;
  };
  std::optional<Oriented> oriented;
  LayoutDirection direction = LayoutDirection::Vertical;
  Margins padding;
  float spacing = Theme::space_m;      // reference units between children (and grid rows)
  HAlign h_align = HAlign::Center;     // where the block sits across (vertical) or along (horizontal)
  VAlign v_align = VAlign::Top;        // where it sits along (vertical) or across (horizontal)
  bool expand_cross = true;            // children fill the cross axis (width of a vertical list)
  int columns = 2;                     // grid columns
  Vec2 cell_size{0.0f};                // grid cell, reference units; 0 width = fill the columns,
                                       // 0 height = square cells
  // Vertical lists stretched in their parent (a card's column): the parent's height follows the
  // children, so a card always holds what it lists.
  bool hug_parent = false;
  // With hug_parent: the parent shrinks (a visual scale about its pivot) to stay inside the rect
  // it is laid out in (the screen, for a popup's card) when it holds more than that rect's height
  // (a tall card on a landscape screen).
  bool fit_screen = false;

  // Lays the children out now (the UiSystem calls this each frame).
  void apply();

 private:
  void hug();
};

}  // namespace qb::platform
