#pragma once
#include <functional>
#include <memory>
#include <utility>

namespace qb::platform {

// Keeps a registration (a tap resolver, an on-screen control, a UI hit test) alive; releasing or
// destroying it undoes the registration. Safe to outlive the service it was made by: the service
// hands out a weak token, and a registration whose service is gone releases nothing.
class Registration {
 public:
  Registration() = default;
  Registration(std::weak_ptr<void> service_alive, std::function<void()> undo)
      : alive_(std::move(service_alive)), undo_(std::move(undo)) {}
  ~Registration() { release(); }
  Registration(Registration&& other) noexcept
      : alive_(std::move(other.alive_)), undo_(std::exchange(other.undo_, nullptr)) {}
  Registration& operator=(Registration&& other) noexcept {
    if (this != &other) {
      release();
      alive_ = std::move(other.alive_);
      undo_ = std::exchange(other.undo_, nullptr);
    }
    return *this;
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  bool active() const { return undo_ && !alive_.expired(); }
  void release() {
    auto undo = std::exchange(undo_, nullptr);
    if (undo && !alive_.expired()) undo();
    alive_.reset();
  }

 private:
  std::weak_ptr<void> alive_;
  std::function<void()> undo_;
};

}  // namespace qb::platform
