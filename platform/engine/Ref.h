#pragma once
// A handle to an object or component that knows when its target is gone. Anything a routine, an RPC
// or a delayed call can outlive is held through a Ref, never through a raw pointer that may dangle.
#include <memory>

namespace qb::platform {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: a null Ref reads naturally as `Ref<T> r = nullptr`
  explicit Ref(const std::shared_ptr<T>& target) : target_(target), raw_(target.get()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : target_(other.weak()), raw_(other.get()) {}  // NOLINT

  // The target, or nullptr once it has been destroyed (destroyed counts from the moment the
  // destroy takes effect, even before its memory is released at the end of the frame).
  T* get() const {
    if (raw_ == nullptr || target_.expired() || raw_->destroyed()) return nullptr;
    return raw_;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }
  void reset() {
    target_.reset();
    raw_ = nullptr;
  }
  std::weak_ptr<T> weak() const { return get() ? target_ : std::weak_ptr<T>{}; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  std::weak_ptr<T> target_;
  T* raw_ = nullptr;
};

}  // namespace qb::platform
