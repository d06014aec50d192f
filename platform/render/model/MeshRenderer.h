#pragma once
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace qb::platform {

// The built-in shapes, each about one world unit across, centred on the object:
// Cube (-0.5..0.5), Sphere (radius 0.5), Quad (1 x 1 in XY, facing -Z, towards a camera at the
// default place), Disc (radius 0.5 in XZ, facing +Y), Cylinder (radius 0.5, height 1 along Y) and
// Capsule (radius 0.5, height 2 along Y).
enum class PrimitiveMesh { Cube, Sphere, Quad, Disc, Cylinder, Capsule };

std::string_view primitive_name(PrimitiveMesh mesh);

// A solid shape in the world, placed, turned and scaled by the object's world matrix, shaded flat
// by one light. Hidden while disabled.
class MeshRenderer : public Component {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Cube;
  Color color{1, 1, 1, 1};  // material colour; alpha < 1 blends with what is behind
  bool lit = true;          // false: the flat colour, no light (glowing things, UI in the world)
  bool double_sided = false;  // draw faces seen from behind too (quads and discs seen from below)
};

}  // namespace qb::platform
