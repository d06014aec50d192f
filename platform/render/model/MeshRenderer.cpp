/*
 * Gives each built-in shape its fixed lower-case name, as a view of a string literal; a value
 * outside the enum falls past the switch to "cube".
 */
#include "platform/render/model/MeshRenderer.h"

namespace qb::platform {

std::string_view primitive_name(PrimitiveMesh mesh) {
  switch (mesh) {
    case PrimitiveMesh::Cube:
      return "cube";
    case PrimitiveMesh::Sphere:
      return "sphere";
    case PrimitiveMesh::Quad:
      return "quad";
    case PrimitiveMesh::Disc:
      return "disc";
    case PrimitiveMesh::Cylinder:
      return "cylinder";
    case PrimitiveMesh::Capsule:
      return "capsule";
  }
  return "cube";
}

}  // namespace qb::platform
