#pragma once
#include <memory>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/model/Material.h"
#include "platform/render/model/Mesh3D.h"

namespace qb::platform {

// The built-in shapes, each about one world unit across, centred on the object:
// Cube (-0.5..0.5), Sphere (radius 0.5), Quad (1 x 1 in XY, facing -Z, towards a camera at the
// default place), Disc (radius 0.5 in XZ, facing +Y), Cylinder (radius 0.5, height 1 along Y) and
// Capsule (radius 0.5, height 2 along Y).
enum class PrimitiveMesh { Cube, Sphere, Quad, Disc, Cylinder, Capsule };

std::string_view primitive_name(PrimitiveMesh mesh);

// A solid shape in the world, placed, turned and scaled by the object's world matrix, shaded flat
// by one light, hidden by what is in front of it. Hidden while disabled.
//
// Its look is its material (MaterialSlot: shared, or a copy of its own) times its own `color`:
// several blocks sharing one material change colour together; material().color = ... changes
// one. A textured material needs a mesh with uvs (cube, quad, grid, box, strip, ring_sector).
class MeshRenderer : public Component, public MaterialSlot {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Cube;
  // A shape of the game's own (Mesh3D::box, ring_sector, strip, or triangles of its own), drawn
  // instead of `mesh` when set. Shared: many renderers may draw one mesh.
  std::shared_ptr<const Mesh3D> custom_mesh;
  Color color{1, 1, 1, 1};    // this object's tint, times the material's colour; alpha < 1 blends
  bool lit = true;            // false: the flat colour, no light (glowing things, UI in the world)
  bool double_sided = false;  // draw faces seen from behind too (quads and discs seen from below)

  void set_mesh(Mesh3D shape) { custom_mesh = std::make_shared<const Mesh3D>(std::move(shape)); }
  // The colour drawn: the material's colour times `color`.
  Color drawn_color() const { return multiply(current_material().color, color); }
};

}  // namespace qb::platform
