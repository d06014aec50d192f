#include "platform/tween/TweenHandle.h"

#include <algorithm>

#include "platform/tween/Tweens.h"
#include "platform/tween/detail/Tween.h"

namespace qb::platform {

TweenHandle& TweenHandle::on_complete(std::function<void()> fn) {
  if (auto t = tween_; t && !t->finished) {
    if (t->completed && fn) {  // a second callback runs after the first
      t->completed = [first = std::move(t->completed), second = std::move(fn)] {
        first();
        second();
      };
    } else {
      t->completed = std::move(fn);
    }
  }
  return *this;
}

TweenHandle& TweenHandle::delay(float seconds) {
  if (auto t = tween_; t && !t->started) t->delay = std::max(0.0f, seconds);
  return *this;
}

TweenHandle& TweenHandle::unscaled(bool on) {
  if (auto t = tween_) t->use_unscaled = on;
  return *this;
}

TweenHandle& TweenHandle::loops(int count, bool yoyo) {
  if (auto t = tween_; t && !t->started) {
    t->loops = count == 0 ? 1 : std::max(-1, count);
    t->yoyo = yoyo;
  }
  return *this;
}

TweenHandle TweenHandle::then(TweenHandle next) {
  auto self = tween_;
  auto follower = next.tween_;
  if (!follower || follower == self || follower->started || follower->held) return next;
  for (const detail::Tween* t = follower.get(); t; t = t->next.get()) {
    if (t == self.get()) return next;  // would close a loop
  }
  if (!self || self->finished) {
    // Nothing to wait for: after a completed tween the follower runs at once; after a cancelled
    // one it is cancelled too.
    if (self && self->cancelled) follower->cancel_chain();
    return next;
  }
  auto* last = self.get();
  while (last->next) last = last->next.get();  // appending to a chain keeps its order
  last->next = follower;
  follower->held = true;
  return next;
}

void TweenHandle::cancel() {
  if (auto t = tween_) t->cancel_chain();
}

bool TweenHandle::is_alive() const {
  return tween_ && !tween_->finished;
}

}  // namespace qb::platform
