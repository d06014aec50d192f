#pragma once

#include <cassert>
#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace qb::platform {

// A map bounded to `capacity` entries that evicts the least recently used one. With a
// transparent Hash and KeyEqual, find() accepts any key-like type (e.g. a view of the key) so
// that a hit allocates nothing.
template <class Key, class Value, class Hash = std::hash<Key>, class KeyEqual = std::equal_to<>>
class LruCache {
 public:
  explicit LruCache(std::size_t capacity) : capacity_(capacity) {
    assert(capacity > 0 && "an LRU cache needs room for one entry");
  }

  // The value for the key, marked most recently used; null when absent.
  template <class K>
  Value* find(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) {
      return nullptr;
    }
    items_.splice(items_.begin(), items_, it->second);
    return &it->second->second;
  }

  // Inserts or replaces, evicting the oldest entry when full.
  Value& insert(Key key, Value value) {
    if (auto it = index_.find(key); it != index_.end()) {
      it->second->second = std::move(value);
      items_.splice(items_.begin(), items_, it->second);
      return it->second->second;
    }
    if (items_.size() >= capacity_) {
      index_.erase(items_.back().first);
      items_.pop_back();
    }
    items_.emplace_front(key, std::move(value));
    index_.emplace(std::move(key), items_.begin());
    return items_.front().second;
  }

  void clear() {
    index_.clear();
    items_.clear();
  }
  std::size_t size() const { return items_.size(); }
  std::size_t capacity() const { return capacity_; }

 private:
  using Items = std::list<std::pair<Key, Value>>;
  std::size_t capacity_;
  Items items_;
  std::unordered_map<Key, typename Items::iterator, Hash, KeyEqual> index_;
};

}  // namespace qb::platform
