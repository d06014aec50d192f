#pragma once
// Value types both physics worlds share: the generation-checked handles, the contact kinds and
// the sides of a contact, over the number of dimensions.
#include <compare>
#include <cstdint>
#include <utility>

namespace qb::platform {

enum class HandleKind : std::uint8_t { Body, Collider };

// A body or a collider of a world of `Dimensions` dimensions. Generation-checked: once what it
// names is gone the handle is stale, every operation on it is ignored and every getter returns a
// default value. A collider is stale once it is removed or its body is destroyed.
template <int Dimensions, HandleKind Kind>
struct PhysicsHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 only in the null handle

  [[nodiscard]] constexpr bool is_null() const { return generation == 0; }
  friend constexpr auto operator<=>(const PhysicsHandle&, const PhysicsHandle&) = default;
};

enum class ContactKind : std::uint8_t { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit };

// One side of a contact. The handles may already be stale when the event is read (the body was
// destroyed after the contact began); the keys are always those given at creation.
template <int Dimensions>
struct ContactSide {
  PhysicsHandle<Dimensions, HandleKind::Body> body;
  PhysicsHandle<Dimensions, HandleKind::Collider> collider;
  std::uint64_t body_key = 0;
  std::uint64_t collider_key = 0;
  bool is_trigger = false;
};

// A contact event seen from side b: sides swapped, normal and relative velocity negated.
template <class Event>
Event flipped_event(const Event& e) {
  Event f = e;
  std::swap(f.a, f.b);
  f.normal = -e.normal;
  f.relative_velocity = -e.relative_velocity;
  return f;
}

}  // namespace qb::platform
