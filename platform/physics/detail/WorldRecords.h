#pragma once
#ifndef QB_INTERNALS_PHYSICS
#error "platform/physics/detail/WorldRecords.h is private to platform/physics: use the physics components"
#endif
// The records behind a physics world's handles, laid out alike in both dimensions so that one
// front end (WorldFront) answers the handle questions for both: generation-checked tables of bodies
// and colliders, and the fields every world keeps for them next to its solver objects.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/SlotTable.h"

namespace qb::platform::physics_detail {

struct BodyRecordBase {
  std::uint64_t key = 0;                 // the owner's key, reported in events and queries
  std::vector<std::uint32_t> colliders;  // collider slots, in creation order
};

// `Def` is the dimension's collider def; its `key` and `is_trigger` are the collider's own.
template <class Def, class BodyHandle>
struct ColliderRecordBase {
  Def def;
  float scale = 1.0f;  // uniform, of the shape and offset as defined
  BodyHandle body;
  bool enabled = true;
};

template <class BodyRecord, class ColliderRecord, class BodyHandle, class ColliderHandle>
struct WorldRecords {
  BodyRecord* get(BodyHandle h) { return bodies.get(h.index, h.generation); }
  const BodyRecord* get(BodyHandle h) const { return bodies.get(h.index, h.generation); }
  ColliderRecord* get(ColliderHandle h) { return colliders.get(h.index, h.generation); }
  const ColliderRecord* get(ColliderHandle h) const { return colliders.get(h.index, h.generation); }

  // A new collider record for `def` on a live body, listed with the body; the null handle (and
  // nothing made) for a stale one.
  template <class Def>
  ColliderHandle insert_collider(BodyHandle body, const Def& def) {
    BodyRecord* b = get(body);
    if (b == nullptr) return {};
    ColliderRecord record;
    record.def = def;
    record.body = body;
    const auto [index, generation] = colliders.insert(std::move(record));
    b->colliders.push_back(index);
    return {index, generation};
  }

  // Frees a live body's record and its colliders' records.
  void erase_body(std::uint32_t index) {
    for (const std::uint32_t c : bodies.at(index)->colliders) colliders.erase(c);
    bodies.erase(index);
  }

  SlotTable<BodyRecord> bodies;
  SlotTable<ColliderRecord> colliders;
};

}  // namespace qb::platform::physics_detail
