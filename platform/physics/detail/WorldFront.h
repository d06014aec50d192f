#pragma once
#ifndef QB_INTERNALS_PHYSICS
#error "platform/physics/detail/WorldFront.h is private to platform/physics: use the physics components"
#endif
// The part of a physics world's public face that is the same in both dimensions: it owns the
// world's inside and answers what the handles name (alive or not, keys, a collider's body, flags and
// scale) from the records both worlds keep alike (WorldRecords.h). Stale and null handles answer
// false, zero or a null handle.
//
// `Impl` derives from WorldRecords, keeps the step's `events` and advances its solver by `advance(dt)`. The
// member definitions are in WorldFrontImpl.h, included and explicitly instantiated by each world's source.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace qb::platform::physics_detail {

template <class Impl, class BodyHandle, class ColliderHandle, class Event>
class WorldFront {
 public:
  // Advances the world by one step of dt seconds (the engine uses a fixed 0.02). The returned
  // events stay valid until the next step; bodies may be created and destroyed while reading them.
  std::span<const Event> step(float dt);

  [[nodiscard]] bool is_valid(BodyHandle body) const;
  [[nodiscard]] std::size_t body_count() const;
  [[nodiscard]] std::uint64_t key(BodyHandle body) const;

  [[nodiscard]] bool is_valid(ColliderHandle collider) const;
  [[nodiscard]] BodyHandle body_of(ColliderHandle collider) const;
  [[nodiscard]] std::uint64_t key(ColliderHandle collider) const;
  [[nodiscard]] bool collider_enabled(ColliderHandle collider) const;
  [[nodiscard]] bool collider_is_trigger(ColliderHandle collider) const;
  [[nodiscard]] float collider_scale(ColliderHandle collider) const;

 protected:
  explicit WorldFront(std::unique_ptr<Impl> impl);
  ~WorldFront();
  WorldFront(WorldFront&&) noexcept;
  WorldFront& operator=(WorldFront&&) noexcept;

  std::unique_ptr<Impl> impl_;
};

}  // namespace qb::platform::physics_detail
