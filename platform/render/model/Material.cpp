#include "platform/render/model/Material.h"

namespace qb::platform {

Material& MaterialSlot::material() {
  if (!own_) {
    material_ = std::make_shared<Material>(material_ ? *material_ : Material{});
    own_ = true;
  }
  return *material_;
}

const Material& MaterialSlot::current_material() const {
  static const Material kDefault;  // immutable, so sharing it between devices is safe
  return material_ ? *material_ : kDefault;
}

}  // namespace qb::platform
