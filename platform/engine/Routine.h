#pragma once
// Timed routines as C++20 coroutines. A component starts one with `start_routine(name, Foo())`
// where `Routine Foo()` is a coroutine that `co_await`s the waits below between its steps.
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace qb::platform {

// What a suspended routine waits for before it resumes.
enum class WaitKind {
  None,        // not waiting (about to run, or done)
  Seconds,     // scaled seconds; 0 or less resumes on the next frame
  NextFrame,   // the next frame's routine pass
  EndOfFrame,  // after drawing in the current frame
  Until,       // a condition checked once per frame
  Child,       // another routine, run to its end
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    WaitKind wait = WaitKind::None;
    float seconds = 0.0f;
    std::function<bool()> until;
    std::unique_ptr<Routine> child;  // set while awaiting a nested routine

    Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
    // Routines are lazy: the scheduler runs them up to their first wait when they are started.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
    bool failed = false;
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }

  // Awaiting a routine runs it at once as a child and resumes the parent when the child ends.
  bool await_ready() const noexcept { return done(); }
  void await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle handle_{};
};

// co_await wait_seconds(1.5f): resumes in the first routine pass at least that many scaled seconds later.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};
inline WaitSeconds wait_seconds(float seconds) { return {seconds}; }

struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::NextFrame; }
  void await_resume() const noexcept {}
};
inline WaitNextFrame next_frame() { return {}; }

struct WaitEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::EndOfFrame; }
  void await_resume() const noexcept {}
};
inline WaitEndOfFrame end_of_frame() { return {}; }

struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition && condition(); }
  void await_suspend(Routine::Handle h) noexcept {
    h.promise().wait = WaitKind::Until;
    h.promise().until = std::move(condition);
  }
  void await_resume() const noexcept {}
};
inline WaitUntil wait_until(std::function<bool()> condition) { return {std::move(condition)}; }

}  // namespace qb::platform
