#include "platform/ui/UiRefs.h"

namespace qb::platform {

int text_units(const std::string& utf8) {
  int units = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    size_t len = 1;
    if (c >= 0xF0) {
      len = 4;
    } else if (c >= 0xE0) {
      len = 3;
    } else if (c >= 0xC0) {
      len = 2;
    }
    units += len == 4 ? 2 : 1;  // characters beyond the basic plane take two units
    i += len;
  }
  return units;
}

}  // namespace qb::platform
