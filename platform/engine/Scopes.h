#pragma once
#include <cstdint>
#include <vector>

namespace qb::platform {

// Names one scope of a device; 0 is "no scope". Ids only grow, so an old id names a closed scope.
using ScopeId = std::uint64_t;

// The open scopes of one device, innermost last. A scope gathers what is made while it is open
// (routines, delayed calls, tweens, objects: docs/engine.md); closing it ends all of that. Scopes
// nest: closing one also closes every scope opened inside it.
class Scopes {
 public:
  ScopeId open();
  // Closes `id` and the scopes opened inside it. False when `id` is not open (closed, or 0).
  bool close(ScopeId id);
  bool is_open(ScopeId id) const;
  // The innermost open scope, 0 when none is open.
  ScopeId current() const { return open_.empty() ? 0 : open_.back(); }
  // Closes everything without ending anything (the scene that owned them is going).
  void clear() { open_.clear(); }

  // Whether something made under `tag` ends when `closed` closes: it was made in that scope or in
  // one opened inside it (every scope opened while `closed` was open has a larger id).
  static bool ends_with(ScopeId tag, ScopeId closed) { return tag != 0 && closed != 0 && tag >= closed; }

 private:
  std::vector<ScopeId> open_;
  ScopeId next_ = 1;
};

}  // namespace qb::platform
