/*
 * Splits the anchor's number into column and row: MiddleRight is 5, giving (1, 0.5).
 */
#include "platform/render/model/TextMesh.h"

namespace qb::platform {

Vec2 TextMesh::anchor_fraction(TextAnchor anchor) {
  const int i = static_cast<int>(anchor);
  return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

}  // namespace qb::platform
