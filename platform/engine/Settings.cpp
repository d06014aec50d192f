#include "platform/engine/Settings.h"
namespace qb::platform {
int Settings::get_int(const std::string& k, int d) const {
  auto it = v_.find(k);
  return it != v_.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : d;
}
float Settings::get_float(const std::string& k, float d) const {
  auto it = v_.find(k);
  return it != v_.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : d;
}
std::string Settings::get_string(const std::string& k, const std::string& d) const {
  auto it = v_.find(k);
  return it != v_.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second) : d;
}
}  // namespace qb::platform
