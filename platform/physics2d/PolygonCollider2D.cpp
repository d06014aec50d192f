/*
 * Scales each outline point by the object's scale and moves the result into a polygon definition.
 */
#include "platform/physics2d/PolygonCollider2D.h"

namespace qb::platform {

ColliderDef2D PolygonCollider2D::shape(Vec2 scale) const {
  std::vector<glm::vec2> scaled;
  scaled.reserve(points.size());
  for (const Vec2 p : points) scaled.push_back(p * scale);
  return ColliderDef2D::polygon(std::move(scaled));
}

}  // namespace qb::platform
