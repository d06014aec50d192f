/*
 * Starts, steps and ends the tweens of one device. Each starter hands `add` a closure that runs at
 * the tween's first step, reads the start value and returns the setter for the eased fractions.
 * `advance` then walks the list once per frame. Ending a tween in that walk only marks its record;
 * the sweep after the walk erases it, so indices hold while callbacks add or cancel tweens.
 */
#include "platform/tween/Tweens.h"
#include "platform/tween/detail/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"

namespace qb::platform {

namespace detail {
// Followers must be marked as well, since a held tween is released only when the one before it
// completes. `cancelled` stays on the record so that a later `then` on it cancels the newcomer
// too.
void Tween::cancel_chain() {
  for (Tween* t = this; t; t = t->next.get()) {
    t->finished = true;
    t->cancelled = true;
  }
}
}  // namespace detail

namespace {
constexpr float kLandingSlack = 1e-5f;  // seconds of float drift forgiven at the end
}

TweenHandle Tweens::add(GameObject& object, float seconds, Ease curve,
                        std::function<std::function<void(float)>()> begin) {
  auto t = std::make_shared<detail::Tween>();
  t->target = object.ref();
  // A negative time becomes 0, which completes at the first step.
  t->duration = std::max(0.0f, seconds);
  t->curve = curve;
  t->begin = std::move(begin);
  // The scope is taken when the tween is made, not when it starts, so a delayed or held tween
  // still belongs to the scope it was made in.
  t->scope = object.device().scope_for(object);
  tweens_.push_back(t);
  return TweenHandle(t);
}

TweenHandle Tweens::move(GameObject& object, Vec3 target, float seconds, Ease curve) {
  return add(object, seconds, curve, [o = object.ref(), target]() -> std::function<void(float)> {
    const Vec3 from = o->transform().position();
    return [o, from, target](float e) { o->transform().set_position(glm::mix(from, target, e)); };
  });
}

TweenHandle Tweens::move_local(GameObject& object, Vec3 target, float seconds, Ease curve) {
  return add(object, seconds, curve, [o = object.ref(), target]() -> std::function<void(float)> {
    const Vec3 from = o->transform().local_position();
    return [o, from, target](float e) { o->transform().set_local_position(glm::mix(from, target, e)); };
  });
}

TweenHandle Tweens::move_x(GameObject& object, float x, float seconds, Ease curve) {
  return add(object, seconds, curve, [o = object.ref(), x]() -> std::function<void(float)> {
    const float from = o->transform().position().x;
    return [o, from, x](float e) {
      // The position is read afresh at each step, so changes to y and z by other tweens or code
      // survive.
      Vec3 p = o->transform().position();
      p.x = glm::mix(from, x, e);
      o->transform().set_position(p);
    };
  });
}

TweenHandle Tweens::move_y(GameObject& object, float y, float seconds, Ease curve) {
  return add(object, seconds, curve, [o = object.ref(), y]() -> std::function<void(float)> {
    const float from = o->transform().position().y;
    return [o, from, y](float e) {
      Vec3 p = o->transform().position();
      p.y = glm::mix(from, y, e);
      o->transform().set_position(p);
    };
  });
}

TweenHandle Tweens::scale(GameObject& object, Vec3 target, float seconds, Ease curve) {
  return add(object, seconds, curve, [o = object.ref(), target]() -> std::function<void(float)> {
    const Vec3 from = o->transform().local_scale();
    return [o, from, target](float e) { o->transform().set_local_scale(glm::mix(from, target, e)); };
  });
}

TweenHandle Tweens::rotate_z(GameObject& object, float degrees, float seconds, Ease curve) {
  return add(object, seconds, curve, [o = object.ref(), degrees]() -> std::function<void(float)> {
    Vec3 euler = o->transform().local_euler_angles();
    // Angles above 180 count as negative: from 350 to 10 the tween runs from -10 to 10, a turn of
    // 20 degrees rather than 340.
    const float from = euler.z > 180.0f ? euler.z - 360.0f : euler.z;
    return [o, from, degrees, euler](float e) {
      o->transform().set_local_euler_angles({euler.x, euler.y, glm::mix(from, degrees, e)});
    };
  });
}

TweenHandle Tweens::value(GameObject& owner, float from, float to, float seconds,
                          std::function<void(float)> set, Ease curve) {
  return add(owner, seconds, curve, [from, to, set = std::move(set)]() -> std::function<void(float)> {
    return [from, to, set](float e) {
      if (set) set(glm::mix(from, to, e));
    };
  });
}

TweenHandle Tweens::interval(GameObject& owner, float seconds) {
  // The setter is an empty function rather than a null one, because `advance` calls it without a
  // check.
  return add(owner, seconds, Ease::Linear, [] { return std::function<void(float)>([](float) {}); });
}

TweenHandle Tweens::sequence(const std::vector<TweenHandle>& steps) {
  if (steps.empty()) return {};
  TweenHandle last = steps.front();
  // `then` returns the follower, so `last` moves along the list and each step waits for the one
  // before it.
  for (size_t i = 1; i < steps.size(); ++i) last = last.then(steps[i]);
  return last;
}

void Tweens::cancel_all(const GameObject& object) {
  for (auto& t : tweens_) {
    // Followers end too, even those that target other objects.
    if (t->target.get() == &object) t->cancel_chain();
  }
}

bool Tweens::is_tweening(const GameObject& object) const {
  return std::any_of(tweens_.begin(), tweens_.end(), [&](const auto& t) {
    return !t->finished && t->target.get() == &object;
  });
}

bool Tweens::any_running() const {
  // Delayed and held tweens count here as well, since `finished` is the only flag read.
  return std::any_of(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->finished; });
}

size_t Tweens::count() const {
  return static_cast<size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->finished; }));
}

void Tweens::on_after_routines(Device& device) {
  advance(device.time().delta_time, device.time().unscaled_delta_time);
}

void Tweens::on_scene_unloading(Device&, Scene&) {
  // Handles may keep a record after the list lets go of it; the mark makes their is_alive false.
  for (auto& t : tweens_) t->finished = true;
  tweens_.clear();
}

void Tweens::on_scope_closed(Device&, ScopeId closed) {
  for (auto& t : tweens_) {
    if (Scopes::ends_with(t->scope, closed)) t->cancel_chain();
  }
}

void Tweens::advance(float scaled_dt, float unscaled_dt) {
  // A follower released in this pass is stamped with its number and so skipped until the next one,
  // wherever it stands in the list.
  ++pass_;
  std::vector<std::shared_ptr<detail::Tween>> released;
  const size_t n = tweens_.size();  // tweens started by callbacks wait for the next pass
  for (size_t i = 0; i < n; ++i) {
    const std::shared_ptr<detail::Tween> t = tweens_[i];  // callbacks may grow the vector
    if (t->finished || t->held || t->ready_pass >= pass_) continue;
    if (!t->target) {
      t->cancel_chain();
      continue;
    }
    float dt = t->use_unscaled ? unscaled_dt : scaled_dt;
    if (t->delay > 0.0f) {
      t->delay -= dt;
      if (t->delay > 0.0f) continue;
      // With 0.010 s of delay left and a step of 0.016 s, the delay falls to -0.006 and the
      // tween's first step is 0.006 s long.
      dt = -t->delay;  // the part of the frame left after the delay
      t->delay = 0.0f;
    }
    if (!t->started) {
      t->started = true;
      t->set = t->begin();
      // At zero length a looping tween would take the branch below and finish at its first step,
      // even an endless one.
      if (t->loops != 1) t->duration = std::max(t->duration, 1e-3f);
    }
    t->elapsed += dt;

    bool done = false;
    float local = 1.0f;
    if (t->duration <= 0.0f) {
      done = true;
    } else {
      const float loops_done = t->elapsed / t->duration;
      // The slack matters when frame times add up slightly short: 0.499995 s completes a tween of
      // 0.5 s instead of costing one more frame.
      done = t->loops > 0 && t->elapsed + kLandingSlack >= t->duration * static_cast<float>(t->loops);
      int k = t->loops > 0 ? t->loops - 1 : 0;
      if (!done) {
        // k is the number of the current play, from 0, and `local` the progress within it. At 0.6
        // s with a duration of 0.5 s, 1.2 plays are done: k = 1, local = 0.2, and yoyo turns that
        // into 0.8.
        k = static_cast<int>(std::floor(loops_done));
        local = loops_done - static_cast<float>(k);
      }
      if (t->yoyo && (k % 2) == 1) local = 1.0f - local;
    }
    // When done, `local` is exactly 1, or 0 after a last play that ran backwards, so it needs no
    // curve.
    t->set(done ? local : ease(t->curve, local));
    if (!t->target) {  // the setter's object went away under it
      t->cancel_chain();
      continue;
    }
    if (!done) continue;

    // Marked before the callback runs, so code in it sees this tween as over. The follower is
    // detached first as well; cancelling this tween from its own callback no longer reaches it.
    t->finished = true;
    if (auto next = std::move(t->next)) {
      next->held = false;
      next->ready_pass = pass_;
      released.push_back(std::move(next));
    }
    if (auto completed = std::move(t->completed)) completed();
  }
  std::erase_if(tweens_, [](const auto& t) {
    if (!t->finished) return false;
    t->begin = nullptr;  // handles may keep the record; let go of what it captured
    t->set = nullptr;
    t->completed = nullptr;
    return true;
  });
  // A released follower starts now: it moves behind the tweens already running.
  for (auto& r : released) {
    // A callback may have cancelled the follower after its release; the sweep has then removed it
    // and it must not be put back.
    if (r->finished) continue;
    std::erase(tweens_, r);
    tweens_.push_back(std::move(r));
  }
}

}  // namespace qb::platform
