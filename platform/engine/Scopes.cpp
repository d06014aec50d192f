/*
 * Keeps open ids in an ascending stack, so erasing from the found id to the end closes that scope
 * and every scope nested inside it.
 */
#include "platform/engine/Scopes.h"

#include <algorithm>

namespace qb::platform {

ScopeId Scopes::open() {
  open_.push_back(next_);
  return next_++;
}

bool Scopes::close(ScopeId id) {
  const auto it = std::find(open_.begin(), open_.end(), id);
  if (id == 0 || it == open_.end()) return false;
  open_.erase(it, open_.end());
  return true;
}

bool Scopes::is_open(ScopeId id) const {
  return id != 0 && std::find(open_.begin(), open_.end(), id) != open_.end();
}

}  // namespace qb::platform
