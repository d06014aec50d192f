/*
 * Decides where a dropped block lands and which colour the next one gets, using plain values and
 * no stored state. A drop is measured as the overlap on both axes, then it either snaps to the top
 * block, misses, or is cut on the swing axis alone. The caller carries the run of perfect drops
 * and the colour with its index from one call to the next.
 */
#include "games/stack_builder/StackCut.h"

#include <algorithm>
#include <cmath>

namespace qb::games::stack_builder {

namespace {
// Works on one axis, from centres and full sizes. A negative result is the gap between the blocks:
// centres 0 and 1.2 with size 1 give 0.5 - 0.7 = -0.2.
float overlap(float a_centre, float a_size, float b_centre, float b_size) {
  return std::min(a_centre + a_size / 2.0f, b_centre + b_size / 2.0f) -
         std::max(a_centre - a_size / 2.0f, b_centre - b_size / 2.0f);
}
}  // namespace

Drop StackRule::drop(const Footprint& top, const Footprint& moving, bool along_x, int perfect_count) {
  Drop d;
  const float overlap_x = overlap(top.x, top.width, moving.x, moving.width);
  const float overlap_z = overlap(top.z, top.depth, moving.z, moving.depth);
  // The loss is the top block's size minus the overlap, and it must be small on both axes: an
  // offset of 0.049 between equal blocks passes, 0.06 does not.
  d.perfect =
      std::fabs(top.width - overlap_x) <= kTolerance && std::fabs(top.depth - overlap_z) <= kTolerance;
  float width = overlap_x;
  float depth = overlap_z;
  if (d.perfect) {
    d.perfect_count = perfect_count + 1;
    width = top.width;
    depth = top.depth;
  } else {
    d.perfect_count = 0;
  }
  // A size of exactly 0 still lands.
  if (depth < 0.0f || width < 0.0f) return d;
  d.placed = true;

  if (d.perfect) {
    if (d.perfect_count >= kPerfectBonus) {
      d.perfect_count = 0;
      d.bonus = true;
      (along_x ? width : depth) += kPerfectIncrease;
    }
    // The block takes the top block's centre, so small errors do not add up over a run. The cap
    // also limits a bonus: 0.95 + 0.1 becomes 1.
    d.block = {top.x, top.z, std::min(width, kBlockWidth), std::min(depth, kBlockWidth)};
    return d;
  }

  // Cut on the swing axis: the overhang beyond the top block's edge falls.
  const float t_centre = along_x ? top.x : top.z;
  const float t_size = along_x ? top.width : top.depth;
  const float m_centre = along_x ? moving.x : moving.z;
  const float m_size = along_x ? moving.width : moving.depth;
  const float t_min = t_centre - t_size / 2.0f, t_max = t_centre + t_size / 2.0f;
  const float m_min = m_centre - m_size / 2.0f, m_max = m_centre + m_size / 2.0f;
  const float kept = along_x ? width : depth;
  float centre = 0.0f, length = 0.0f, piece_centre = 0.0f;
  // The far edges tell on which side the block hangs over. For a unit block at -0.3 on a unit top
  // at 0, m_max is 0.2, below 0.5, so the other branch runs: the kept 0.7 is centred at 0.2 - 0.35
  // = -0.15, and the piece of length 0.3 at -0.5 - 0.15 = -0.65.
  if (m_max >= t_max) {
    centre = t_max - kept / 2.0f;
    length = m_max - t_max;
    piece_centre = t_max + length / 2.0f;
  } else {
    centre = m_max - kept / 2.0f;
    length = t_min - m_min;
    piece_centre = t_min - length / 2.0f;
  }
  // A block that does not reach past the edge gives a length of 0 or less, so there is no piece.
  d.cut = length > 0.0f;
  if (along_x) {
    d.block = {centre, moving.z, width, depth};
    d.piece = {piece_centre, moving.z, length, moving.depth};
  } else {
    d.block = {moving.x, centre, width, depth};
    d.piece = {moving.x, piece_centre, moving.width, length};
  }
  return d;
}

// An index outside the table is clamped to its first or last colour.
platform::Color StackPalette::colour(int index) {
  static constexpr platform::Color kColours[kTotalColours] = {
      {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};
  return kColours[std::clamp(index, 0, kTotalColours - 1)];
}

int StackPalette::next(int index) {
  return index + 1 > 5 ? 0 : index + 1;
}

void StackPalette::fade(platform::Color& colour, int& index) {
  // A colour that takes over in mid-loop is faded further by the components still to come. Red at
  // 0.6 gives way to green, which the same call lowers to 0.9; blue is tested last, so the yellow
  // after it appears at full strength.
  for (float platform::Color::*c : {&platform::Color::r, &platform::Color::g, &platform::Color::b}) {
    if (colour.*c > 0.0f) {
      colour.*c -= 0.1f;
      if (colour.*c < 0.5f) {
        index = next(index);
        colour = StackPalette::colour(index);
      }
    }
  }
}

}  // namespace qb::games::stack_builder
