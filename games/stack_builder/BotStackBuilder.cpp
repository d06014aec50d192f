/*
 * Plans and presses the space key for a computer player. Each pass of decide finds the stack and
 * its two blocks in the scene, and drops any plan while no match is running. Otherwise it solves
 * the swing's sine for the moment the moving block crosses the top block's centre, adds a normal
 * timing error and counts down to the tap. One plan serves one block.
 */
#include "games/stack_builder/BotStackBuilder.h"

#include <algorithm>
#include <cmath>

#include "games/stack_builder/StackBehaviourScript.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace qb::games::stack_builder {

namespace {
constexpr float kTwoPi = 6.2831853f;

// Seconds from phase `phase` (speed `speed`, radians a second) until `amplitude` x sin(phase)
// next equals `target`; negative when it never does.
float time_to_reach(float target, float amplitude, float phase, float speed) {
  // Past the amplitude asin has no answer, and a zero speed would divide by zero below.
  if (std::fabs(target) > amplitude || speed <= 0.0f) return -1.0f;
  const float a = std::asin(target / amplitude);
  float best = -1.0f;
  // The sine passes a value twice a turn. With target 0, phase 1 and speed 1.5 the roots lie 5.28
  // and 2.14 ahead, so the answer is 2.14 / 1.5 = 1.43 s.
  for (float root : {a, 3.14159265f - a}) {
    float d = std::fmod(root - phase, kTwoPi);
    // fmod keeps the sign, so a root already passed moves one turn on.
    if (d < 0.0f) d += kTwoPi;
    if (best < 0.0f || d < best) best = d;
  }
  return best / speed;
}
}  // namespace

BotStackBuilder::BotStackBuilder() {
  tuning.reaction_min = 0.25f;
  tuning.reaction_max = 0.6f;
  tuning.error_rate = 0.2f;
}

void BotStackBuilder::decide(float dt) {
  platform::Scene* s = scene();
  StackBehaviourScript* stack = s ? s->find_component<StackBehaviourScript>() : nullptr;
  platform::GameObject* moving = stack ? stack->movingBlock.get() : nullptr;
  platform::GameObject* top = stack ? stack->topBlock.get() : nullptr;
  if (!stack || stack->state != StackBehaviourScript::PLAYING || !moving || !top) {
    tap_in_ = -1.0f;
    return;
  }
  if (planned_for_ != stack->blockCount) tap_in_ = -1.0f;  // a new block swings
  if (tap_in_ < 0.0f) {
    const platform::Vec3 t = top->transform().position();
    const float target = stack->movingBlockXDir ? t.x : t.z;
    // Nothing sooner than a reaction time away: the first pass after it.
    const float react = tuning.reaction_min;
    const float after = time_to_reach(target, StackBehaviourScript::BLOCK_BOUNDS,
                                      stack->tileTransition + react * stack->tileSpeed, stack->tileSpeed);
    if (after < 0.0f) return;
    const float when = react + after;
    const float spread = mistake() ? kClumsySpread : kSteadySpread;
    tap_in_ = std::max(0.0f, when + normal(0.0f, spread));
    planned_for_ = stack->blockCount;
  }
  tap_in_ -= dt;
  if (tap_in_ <= 0.0f) {
    hands().key("space");
    tap_in_ = -1.0f;
    planned_for_ = -1;
  }
}

}  // namespace qb::games::stack_builder
