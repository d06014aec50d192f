#include "platform/engine/Routine.h"

namespace qb::platform {

void Routine::promise_type::unhandled_exception() noexcept {
  // The scheduler logs the failure and ends the routine; nothing propagates into the frame loop.
  failed = true;
  wait = WaitKind::None;
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Routine::await_suspend(Handle parent) noexcept {
  parent.promise().wait = WaitKind::Child;
  parent.promise().child = std::make_unique<Routine>(std::move(*this));
}

}  // namespace qb::platform
