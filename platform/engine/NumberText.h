#pragma once
// How numbers are written into texts everywhere in the system: integers in plain decimal, floats in
// general format with at most seven significant digits and whole values without decimals.
#include <cstdint>
#include <string>

namespace qb::platform {

std::string to_text(float value);
std::string to_text(double value);
std::string to_text(std::int32_t value);
std::string to_text(std::int64_t value);

}  // namespace qb::platform
