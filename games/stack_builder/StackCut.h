#pragma once
#include "platform/engine/Math.h"

namespace qb::games::stack_builder {

// A block seen from above: its centre and its size on the ground plane.
struct Footprint {
  float x = 0.0f, z = 0.0f;          // centre
  float width = 0.0f, depth = 0.0f;  // size along x and along z
};

// The outcome of dropping the swinging block onto the top of the stack.
struct Drop {
  bool placed = false;    // false: it missed the stack on an axis and the game is over
  bool perfect = false;   // within the tolerance on both axes: nothing is cut
  bool bonus = false;     // this perfect drop completed a run and widened the stack
  int perfect_count = 0;  // perfect drops in a row after this one
  Footprint block;        // the new top block (placed drops)
  bool cut = false;       // a piece was cut off and falls
  Footprint piece;        // the falling piece (cut drops)
};

// The stacking rule, independent of any scene.
struct StackRule {
  static constexpr float kBlockWidth = 1.0f;       // the first block's size; nothing grows beyond it
  static constexpr float kTolerance = 0.05f;       // largest loss per axis that is still perfect
  static constexpr int kPerfectBonus = 8;          // perfect drops in a row that widen the stack
  static constexpr float kPerfectIncrease = 0.1f;  // growth per bonus, on the swing axis

  // `moving` is dropped on `top` while it swings along x (`along_x`) or z; `perfect_count` is the
  // run of perfect drops before this one.
  static Drop drop(const Footprint& top, const Footprint& moving, bool along_x, int perfect_count);
};

// The block colours: six colours cycle (white, index 6, is only the starting index), each shown
// at full strength and then fading one step per block.
struct StackPalette {
  static constexpr int kTotalColours = 7;
  static platform::Color colour(int index);
  // The index after `index`: 0 after 5.
  static int next(int index);
  // One shade darker for a new block: each of red, green, blue that is above 0 loses 0.1; when a
  // component falls below 0.5 the next palette colour at full strength takes over (later
  // components are tested on the new colour).
  static void fade(platform::Color& colour, int& index);
};

}  // namespace qb::games::stack_builder
