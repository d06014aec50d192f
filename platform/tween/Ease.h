#pragma once

namespace qb::platform {

// Easing curves: how a tween's progress maps to its value. "In" starts slow, "Out" ends slow.
enum class Ease {
  Linear,
  QuadIn,
  QuadOut,
  QuadInOut,
  CubicIn,
  CubicOut,
  CubicInOut,
  QuartIn,
  QuartOut,
  QuartInOut,
  SineInOut,
  BackOut,     // overshoots by about 10% and settles
  ElasticOut,  // springs past the target a few times
  BounceOut,   // bounces on the target like a dropped ball
};

// The eased value of progress `t` in [0, 1]: 0 at 0 and exactly 1 at 1; BackOut and ElasticOut
// leave [0, 1] in between.
float ease(Ease curve, float t);

}  // namespace qb::platform
