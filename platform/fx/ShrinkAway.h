#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace qb::platform {

// Break-up debris that lingers and then shrinks away: when it starts it collects its own transform
// and those of all its descendants (`pieces`), waits `delay` seconds, then each frame lowers one
// shared scale by `rate` x frame time and gives every piece that local scale, until a frame finds
// it at 0 or below and destroys the object. The root is among the pieces, so a child shrinks with
// its parent as well as by its own scale (at scale s it is s x s of its first size).
class ShrinkAway : public Component {
 public:
  float delay = 2.0f;        // seconds before the shrinking starts
  float start_scale = 1.0f;  // the scale of the first shrinking frame, before its step
  float rate = 1.0f;         // scale lost per second

  const std::vector<Ref<GameObject>>& pieces() const { return pieces_; }
  float scale() const { return scale_; }
  bool shrinking() const { return shrinking_; }

  void start() override;

 private:
  Routine fade();
  void collect(GameObject& o);

  std::vector<Ref<GameObject>> pieces_;
  float scale_ = 0.0f;
  bool shrinking_ = false;
};

}  // namespace qb::platform
