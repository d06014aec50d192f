#pragma once
#include <functional>
#include <vector>

namespace qb::platform {

// A list of listeners invoked in the order they were added. Invoking works on a copy of the list,
// so a listener may add or remove listeners, or destroy the object that owns the event (its memory
// lives until the end of the frame).
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  void add_listener(Listener listener) {
    if (listener) listeners_.push_back(std::move(listener));
  }
  void remove_all_listeners() { listeners_.clear(); }
  size_t listener_count() const { return listeners_.size(); }

  void invoke(Args... args) const {
    const auto snapshot = listeners_;
    for (const Listener& l : snapshot) l(args...);
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace qb::platform
