#pragma once
// Generation-checked slot storage for the physics worlds' bodies and colliders. Header only and
// free of engine types.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qb::platform {

// An index and a generation packed into one 64-bit id.
inline std::uint64_t pack_id(std::uint32_t index, std::uint32_t generation) {
  return (std::uint64_t{generation} << 32) | index;
}

// Dense storage with generation-checked slots; a freed slot is reused with a new generation, so
// handles to the old occupant stay detectably stale.
template <class T>
class SlotTable {
public:
  std::pair<std::uint32_t, std::uint32_t> insert(T value) {
    std::uint32_t index = 0;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.value = std::move(value);
    slot.alive = true;
    ++alive_;
    return {index, slot.generation};
  }

  T* get(std::uint32_t index, std::uint32_t generation) {
    T* value = at(index);
    return value != nullptr && slots_[index].generation == generation ? value : nullptr;
  }
  const T* get(std::uint32_t index, std::uint32_t generation) const {
    return const_cast<SlotTable*>(this)->get(index, generation);
  }

  // The live occupant of a slot, whatever its generation.
  T* at(std::uint32_t index) {
    return index < slots_.size() && slots_[index].alive ? &slots_[index].value : nullptr;
  }
  const T* at(std::uint32_t index) const { return const_cast<SlotTable*>(this)->at(index); }
  [[nodiscard]] std::uint32_t generation(std::uint32_t index) const { return slots_[index].generation; }

  void erase(std::uint32_t index) {
    Slot& slot = slots_[index];
    assert(slot.alive && "erasing a free slot");
    slot.alive = false;
    slot.value = T{};
    if (++slot.generation == 0) slot.generation = 1;
    free_.push_back(index);
    --alive_;
  }

  [[nodiscard]] std::size_t size() const { return alive_; }

  template <class F>
  void for_each(F&& f) {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].alive) f(i, slots_[i].generation, slots_[i].value);
    }
  }

private:
  struct Slot {
    T value{};
    std::uint32_t generation = 1;
    bool alive = false;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t alive_ = 0;
};

}  // namespace qb::platform
