#include "platform/engine/NumberText.h"

#include <cmath>
#include <cstdio>

namespace qb::platform {

std::string to_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0.0) return "0";  // also turns -0 into "0"
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.7G", value);
  std::string s = buf;
  // "%G" writes exponents as E+07 / E-05; keep the sign and two digits as written.
  return s;
}

std::string to_text(float value) { return to_text(static_cast<double>(value)); }
std::string to_text(std::int32_t value) { return std::to_string(value); }
std::string to_text(std::int64_t value) { return std::to_string(value); }

}  // namespace qb::platform
