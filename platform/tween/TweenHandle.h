#pragma once
#include <functional>
#include <memory>

namespace qb::platform {

namespace detail {
struct Tween;
}

// A handle to one tween. Cheap to copy; outliving its tween is fine (settings then do nothing).
// It keeps the tween's small record, not its object, alive, so it still knows how the tween ended.
// Settings (delay, loops, unscaled) belong right after the tween is made, before it starts.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<detail::Tween> tween) : tween_(std::move(tween)) {}

  // Called once, after the final value is set. Never called for a cancelled tween or one whose
  // object was destroyed. The callback may start tweens or destroy objects.
  TweenHandle& on_complete(std::function<void()> fn);
  // Waits this many seconds before starting; the start values are read when it starts.
  TweenHandle& delay(float seconds);
  // Advances with unscaled time, so it runs while the game is paused.
  TweenHandle& unscaled(bool on = true);
  // Plays `count` times (-1 = forever); `yoyo` plays every other time backwards.
  TweenHandle& loops(int count, bool yoyo = false);
  // Holds `next` until this completes, then starts it (from where this ended). Returns `next`, so
  // chains read a.then(b).then(c). Cancelling this, or this ending with its object destroyed,
  // cancels what follows.
  TweenHandle then(TweenHandle next);

  // Ends the tween where it is, without calling back.
  void cancel();
  // Not yet complete and not cancelled (waiting in a chain counts as alive).
  bool is_alive() const;

 private:
  std::shared_ptr<detail::Tween> tween_;
};

}  // namespace qb::platform
