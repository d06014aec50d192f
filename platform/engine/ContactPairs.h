#pragma once
// Contact bookkeeping shared by the 2D and 3D physics subsystems: which collider pairs touch as the
// game sees them, and delivery of the contact callbacks to an object's components.
//
// The worlds report a pair by their own collider handles. A collider component that is rebuilt (new
// shape, new body) gets a new handle, and the world then reports the old handle's exit and, if the
// shapes still touch, the new handle's enter in the same step, in either order. The game must see
// neither: a pair is tracked by the components' stable ids and kind, remembering the handles of the
// incarnation that touches now.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Contact.h"
#include "platform/engine/GameObject.h"

namespace qb::platform {

enum class ContactCallback : std::uint8_t {
  CollisionEnter,
  CollisionExit,
  TriggerEnter,
  TriggerExit,
  CollisionStay,
  TriggerStay
};

// Calls the hook of `kind` on every component of `target` that is active and enabled at the moment
// its turn comes (an earlier hook may destroy, hide or disable the others).
inline void send_contact(GameObject& target, ContactCallback kind, const Collision& collision) {
  using Hook = void (Component::*)(const Collision&);
  static constexpr Hook kHooks[] = {&Component::on_collision_enter, &Component::on_collision_exit,
                                    &Component::on_trigger_enter,   &Component::on_trigger_exit,
                                    &Component::on_collision_stay,  &Component::on_trigger_stay};
  const Hook hook = kHooks[static_cast<int>(kind)];
  const auto components = target.components();  // hooks may add components; keep these alive
  for (const auto& c : components) {
    if (c->is_active_and_enabled()) (c.get()->*hook)(collision);
  }
}

template <class Handle>
class ContactPairs {
 public:
  // One side of a world event: the collider component's id and the world handle the event names.
  struct Side {
    std::uint64_t id = 0;
    Handle handle{};
  };
  // Where the collider of a side stands now.
  enum class Presence : std::uint8_t {
    Gone,      // destroyed, disabled or hidden: out of the simulation
    Current,   // in the simulation under the handle the event names
    Replaced,  // in the simulation, rebuilt under another handle since
  };
  enum class ExitAction : std::uint8_t {
    Deliver,  // the pair really stopped touching
    Drop,     // nothing to tell the game
    Defer,    // a side was rebuilt: decide with finish_deferred after the step's other events
  };

  // True when the game should hear of this enter; false when the pair already touches under this
  // kind (a rebuilt collider that still touches).
  bool enter(Side a, Side b, bool trigger) {
    auto [key, entry] = make(a, b, trigger);
    auto [it, inserted] = pairs_.try_emplace(key, Touch{entry, step_});
    if (!inserted) it->second.entry = entry;  // a rebuilt collider: the pair touches since before
    return inserted;
  }

  ExitAction exit(Side a, Presence pa, Side b, Presence pb, bool trigger) {
    auto [key, entry] = make(a, b, trigger);
    auto it = pairs_.find(key);
    // Unknown, or the exit of an older incarnation whose successor already entered.
    if (it == pairs_.end() || !(it->second.entry == entry)) return ExitAction::Drop;
    if (pa == Presence::Gone || pb == Presence::Gone) {
      pairs_.erase(it);  // disabling or destroying a collider reports no exit
      return ExitAction::Drop;
    }
    if (pa == Presence::Replaced || pb == Presence::Replaced) return ExitAction::Defer;
    pairs_.erase(it);
    return ExitAction::Deliver;
  }

  // A deferred exit after the step's other events: true when no successor entered, so the pair has
  // stopped touching (it is forgotten; the caller tells the game if both sides are still there).
  bool finish_deferred(Side a, Side b, bool trigger) {
    auto [key, entry] = make(a, b, trigger);
    auto it = pairs_.find(key);
    if (it == pairs_.end() || !(it->second.entry == entry)) return false;
    pairs_.erase(it);
    return true;
  }

  // A pair still touching at the end of a step, entered in an earlier one.
  struct Lasting {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool trigger = false;
  };
  // Call once before the events of each step: enters from here on belong to the new step.
  void begin_step() { ++step_; }
  // The pairs that touched before this step and still do, ordered by their ids (so the stay
  // callbacks come in the same order on every run).
  std::vector<Lasting> lasting() const {
    std::vector<Lasting> out;
    for (const auto& [key, touch] : pairs_) {
      if (touch.since < step_) out.push_back({key.low, key.high, key.trigger});
    }
    std::sort(out.begin(), out.end(), [](const Lasting& x, const Lasting& y) {
      return std::tie(x.low, x.high, x.trigger) < std::tie(y.low, y.high, y.trigger);
    });
    return out;
  }

  void clear() { pairs_.clear(); }
  std::size_t size() const { return pairs_.size(); }

 private:
  struct Key {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool trigger = false;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::uint64_t>{}((k.low * 0x9E3779B97F4A7C15ull) ^ (k.high << 1) ^
                                        (k.trigger ? 1u : 0u));
    }
  };
  struct Entry {
    Handle low{};
    Handle high{};
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  struct Touch {
    Entry entry;
    std::uint64_t since = 0;  // the step whose enter started the pair
  };

  static std::pair<Key, Entry> make(Side a, Side b, bool trigger) {
    if (b.id < a.id) std::swap(a, b);
    return {Key{a.id, b.id, trigger}, Entry{a.handle, b.handle}};
  }

  std::unordered_map<Key, Touch, KeyHash> pairs_;
  std::uint64_t step_ = 0;
};

}  // namespace qb::platform
