/*
 * Answers each handle question with one lookup through Impl::get, which yields null for a stale or
 * null handle, and then reads the record or falls back to false, zero or a null handle. Stepping
 * goes through the same Impl: its event list is emptied, the solver advances, and the caller gets
 * a view of that list. Nothing is copied out, so the view depends on the world staying alive.
 */
#pragma once
// Member definitions of WorldFront, for the world sources that instantiate it. Private to
// platform/physics like WorldFront.h, whose guard it includes first.
#include <cassert>
#include <cmath>
#include <utility>

#include "platform/physics/detail/WorldFront.h"

namespace qb::platform::physics_detail {

template <class I, class B, class C, class E>
WorldFront<I, B, C, E>::WorldFront(std::unique_ptr<I> impl) : impl_(std::move(impl)) {}
// Defaulted here rather than in the class, because destroying the unique_ptr needs the complete
// Impl, which WorldFront.h does not have.
template <class I, class B, class C, class E>
WorldFront<I, B, C, E>::~WorldFront() = default;
template <class I, class B, class C, class E>
WorldFront<I, B, C, E>::WorldFront(WorldFront&&) noexcept = default;
template <class I, class B, class C, class E>
WorldFront<I, B, C, E>& WorldFront<I, B, C, E>::operator=(WorldFront&&) noexcept = default;

template <class I, class B, class C, class E>
std::span<const E> WorldFront<I, B, C, E>::step(float dt) {
  assert(dt > 0.0f && std::isfinite(dt) && "step needs a positive time");
  // Clearing comes before advance so that the span holds this step's events alone; it also ends
  // the life of the span returned by the previous step.
  impl_->events.clear();
  impl_->advance(dt);
  return impl_->events;
}

template <class I, class B, class C, class E>
bool WorldFront<I, B, C, E>::is_valid(B body) const {
  return impl_->get(body) != nullptr;
}

template <class I, class B, class C, class E>
std::size_t WorldFront<I, B, C, E>::body_count() const {
  return impl_->bodies.size();
}

template <class I, class B, class C, class E>
std::uint64_t WorldFront<I, B, C, E>::key(B body) const {
  const auto* b = impl_->get(body);
  // A record's key defaults to 0, so 0 alone cannot tell a stale handle from a body without a key.
  return b != nullptr ? b->key : 0;
}

template <class I, class B, class C, class E>
bool WorldFront<I, B, C, E>::is_valid(C collider) const {
  return impl_->get(collider) != nullptr;
}

template <class I, class B, class C, class E>
B WorldFront<I, B, C, E>::body_of(C collider) const {
  const auto* c = impl_->get(collider);
  return c != nullptr ? c->body : B{};
}

template <class I, class B, class C, class E>
std::uint64_t WorldFront<I, B, C, E>::key(C collider) const {
  const auto* c = impl_->get(collider);
  return c != nullptr ? c->def.key : 0;
}

template <class I, class B, class C, class E>
bool WorldFront<I, B, C, E>::collider_enabled(C collider) const {
  const auto* c = impl_->get(collider);
  return c != nullptr && c->enabled;
}

template <class I, class B, class C, class E>
bool WorldFront<I, B, C, E>::collider_is_trigger(C collider) const {
  const auto* c = impl_->get(collider);
  return c != nullptr && c->def.is_trigger;
}

template <class I, class B, class C, class E>
float WorldFront<I, B, C, E>::collider_scale(C collider) const {
  const auto* c = impl_->get(collider);
  // A new record starts at scale 1, so 0 marks a stale handle.
  return c != nullptr ? c->scale : 0.0f;
}

}  // namespace qb::platform::physics_detail
