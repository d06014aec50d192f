#include "platform/engine/Log.h"

namespace qb::platform {
Log::Log(std::string device_name) : name_(std::move(device_name)) {}
void Log::set_level(const std::string& level) { level_ = spdlog::level::from_str(level); }
void Log::write(spdlog::level::level_enum lvl, std::string msg) {
  lines_.push_back(msg);
  if (lvl >= level_) fprintf(stderr, "[%s] %s\n", name_.c_str(), msg.c_str());
}
bool Log::contains(const std::string& s) const { return count(s) > 0; }
int Log::count(const std::string& s) const {
  int n = 0;
  for (auto& l : lines_) n += l.find(s) != std::string::npos;
  return n;
}
}  // namespace qb::platform
