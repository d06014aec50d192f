/*
 * Runs coroutines and delayed calls against the time and frame number its caller passes in. Each
 * routine entry holds a stack of nested routines: advance resumes the top one until it waits,
 * ready decides in later passes whether that wait is over, and resume_ready joins the two.
 * Stopping and cancelling only set marks, and sweep erases marked entries once depth_ is back to
 * 0, so no coroutine is freed while a pass or start is still running it.
 */
#include "platform/engine/Scheduler.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace qb::platform {

namespace {
// A component can be destroyed while its memory is still held, so an unexpired pointer alone is
// not enough.
bool owner_alive(const std::weak_ptr<Component>& w) {
  auto c = w.lock();
  return c && !c->destroyed();
}
}  // namespace

Scheduler::~Scheduler() { clear(); }

void Scheduler::start(Component& owner, std::string name, Routine routine, double now,
                      long long frame, ScopeId scope) {
  if (!routine.valid()) return;
  auto e = std::make_unique<RoutineEntry>();
  // A component not owned by a shared_ptr would give an empty pointer here, and the next pass
  // would drop its routine as ownerless.
  e->owner = owner.weak_from_this();
  e->owner_raw = &owner;
  e->name = std::move(name);
  e->scope = scope;
  e->stack.push_back(std::move(routine));
  // The entry lives behind a unique_ptr, so this reference survives routines_ growing when the
  // first step starts further routines.
  RoutineEntry& ref = *e;
  routines_.push_back(std::move(e));
  ++depth_;
  if (!advance(ref, now, frame)) ref.stopped = true;
  --depth_;
  if (depth_ == 0) sweep();
}

bool Scheduler::advance(RoutineEntry& e, double now, long long frame) {
  while (!e.stack.empty() && !e.stopped) {
    Routine::Handle h = e.stack.back().handle();
    auto& p = h.promise();
    // Cleared so that the value read after the resume can only come from this step.
    p.wait = WaitKind::None;
    h.resume();
    // This check comes first, so a step that stopped itself and then threw ends without the error
    // message.
    if (e.stopped) return false;  // stopped from inside its own step: freed at the sweep
    if (p.failed) {
      log_->error("routine '{}' of '{}' failed with an exception and was ended", e.name,
                  e.owner_raw->game_object().name());
      return false;
    }
    if (h.done()) {
      e.stack.pop_back();  // a finished child resumes its parent at once
      continue;
    }
    switch (p.wait) {
      case WaitKind::Child: {
        // Ownership moves from the parent's promise to the stack, where the child becomes the top
        // and the parent stays suspended below it.
        Routine child = std::move(*p.child);
        p.child.reset();
        e.stack.push_back(std::move(child));
        continue;  // run the child up to its first wait now
      }
      case WaitKind::Seconds:
        // Counted from this pass, not from the previous due time: a one-second wait asked for at
        // 5.01 ends at 6.01 even if the step was due at 5.0.
        e.resume_at = now + static_cast<double>(p.seconds);
        break;
      default:
        break;
    }
    e.suspended_frame = frame;
    return true;
  }
  // Reached when the outermost routine has finished and left the stack empty; the false result
  // makes the caller mark the entry.
  return !e.stack.empty();
}

bool Scheduler::ready(const RoutineEntry& e, double now, long long frame, bool end_of_frame) const {
  if (e.stopped || e.stack.empty()) return false;
  const auto& p = e.stack.back().handle().promise();
  // No frame check here: a wait asked for in the frame pass resumes in the same frame's end pass.
  if (end_of_frame) return p.wait == WaitKind::EndOfFrame;
  switch (p.wait) {
    case WaitKind::Seconds:
      // "Wait 0" (or less) resumes on the next frame, never in the frame it was asked in.
      return frame > e.suspended_frame && now >= e.resume_at - 1e-9;
    case WaitKind::NextFrame:
      return frame > e.suspended_frame;
    case WaitKind::Until:
      // The condition is not called in the frame that asked for the wait, and an empty one counts
      // as met.
      return frame > e.suspended_frame && (!p.until || p.until());
    case WaitKind::EndOfFrame:
    case WaitKind::Child:
    case WaitKind::None:
      return false;
  }
  return false;
}

void Scheduler::resume_ready(double now, long long frame, bool end_of_frame) {
  const size_t n = routines_.size();  // routines started during the pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    // Indexing into the list keeps working when a step starts a routine and the vector
    // reallocates; raised depth_ keeps entries from being erased meanwhile.
    RoutineEntry& e = *routines_[i];
    if (!owner_alive(e.owner)) {
      e.stopped = true;
      continue;
    }
    if (ready(e, now, frame, end_of_frame) && !advance(e, now, frame)) e.stopped = true;
  }
}

void Scheduler::run_frame_pass(double now, long long frame) {
  ++depth_;
  resume_ready(now, frame, false);
  // Counted after the routines ran, so calls they added can fire in this pass, while calls added
  // by the calls below wait for the next.
  const size_t m = invokes_.size();
  for (size_t i = 0; i < m; ++i) {
    InvokeEntry& inv = *invokes_[i];
    if (inv.cancelled) continue;
    if (!owner_alive(inv.owner)) {
      inv.cancelled = true;
      continue;
    }
    // The small tolerance keeps rounding in the summed time from delaying a call by a whole frame.
    if (now + 1e-9 < inv.fire_at) continue;
    if (inv.repeat_rate > 0.0f) {
      inv.fire_at += static_cast<double>(inv.repeat_rate);
      // Missed repeats are dropped instead of fired in a burst. With a rate of 0.5 and a due time
      // of 10.0, firing at 10.02 sets 10.5, but firing at 10.7 sets 11.2.
      if (inv.fire_at <= now) inv.fire_at = now + static_cast<double>(inv.repeat_rate);
    } else {
      // Marked before the call runs, so invoking no longer reports it from inside and the function
      // can queue itself again under the same name.
      inv.cancelled = true;
    }
    auto fn = inv.fn;  // the call may cancel or add delayed calls
    fn();
  }
  --depth_;
  if (depth_ == 0) sweep();
}

void Scheduler::run_end_of_frame_pass(double now, long long frame) {
  ++depth_;
  resume_ready(now, frame, true);
  --depth_;
  if (depth_ == 0) sweep();
}

void Scheduler::stop(const Component& owner, std::string_view name) {
  for (auto& e : routines_) {
    // Names need not be unique, so this ends each of the owner's routines that carries the name.
    if (e->owner_raw == &owner && e->name == name) e->stopped = true;
  }
  if (depth_ == 0) sweep();
}

void Scheduler::stop_all(const Component& owner) {
  for (auto& e : routines_) {
    if (e->owner_raw == &owner) e->stopped = true;
  }
  if (depth_ == 0) sweep();
}

bool Scheduler::running(const Component& owner, std::string_view name) const {
  return std::any_of(routines_.begin(), routines_.end(), [&](const auto& e) {
    return e->owner_raw == &owner && !e->stopped && e->name == name;
  });
}

// Nothing fires here, even if fire_at has passed; the earliest chance is a frame pass. A
// repeat_rate of 0 or less means a single call.
void Scheduler::invoke(Component& owner, std::string name, double fire_at, float repeat_rate,
                       std::function<void()> fn, ScopeId scope) {
  auto e = std::make_unique<InvokeEntry>();
  e->owner = owner.weak_from_this();
  e->owner_raw = &owner;
  e->name = std::move(name);
  e->fire_at = fire_at;
  e->repeat_rate = repeat_rate;
  e->fn = std::move(fn);
  e->scope = scope;
  invokes_.push_back(std::move(e));
}

void Scheduler::cancel_invoke(const Component& owner, std::string_view name) {
  for (auto& e : invokes_) {
    if (e->owner_raw == &owner && e->name == name) e->cancelled = true;
  }
  if (depth_ == 0) sweep();
}

void Scheduler::cancel_all_invokes(const Component& owner) {
  for (auto& e : invokes_) {
    if (e->owner_raw == &owner) e->cancelled = true;
  }
  if (depth_ == 0) sweep();
}

bool Scheduler::invoking(const Component& owner, std::string_view name) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const auto& e) {
    return e->owner_raw == &owner && !e->cancelled && e->name == name;
  });
}

void Scheduler::end_scope(ScopeId closed) {
  for (auto& e : routines_) {
    if (Scopes::ends_with(e->scope, closed)) e->stopped = true;
  }
  for (auto& e : invokes_) {
    if (Scopes::ends_with(e->scope, closed)) e->cancelled = true;
  }
  // Both lists are marked before sweeping, so destructors run by the sweep already find the
  // scope's routines and calls ended.
  if (depth_ == 0) sweep();
}

void Scheduler::sweep() {
  std::erase_if(routines_, [](const auto& e) { return e->stopped || e->stack.empty(); });
  std::erase_if(invokes_, [](const auto& e) { return e->cancelled; });
}

void Scheduler::clear() {
  // Frames may start more routines from destructors of their locals; loop until empty.
  while (!routines_.empty() || !invokes_.empty()) {
    // The lists are moved out first, so a routine started by a destructor lands in the emptied
    // member list, not in the one being destroyed, and the loop picks it up.
    auto r = std::move(routines_);
    auto i = std::move(invokes_);
    routines_.clear();
    invokes_.clear();
  }
}

// Marked entries can linger until the sweep, so the list's size would count too many during a
// pass.
size_t Scheduler::routine_count() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& e) {
    return !e->stopped && !e->stack.empty();
  }));
}
size_t Scheduler::invoke_count() const {
  return static_cast<size_t>(
      std::count_if(invokes_.begin(), invokes_.end(), [](const auto& e) { return !e->cancelled; }));
}

}  // namespace qb::platform
