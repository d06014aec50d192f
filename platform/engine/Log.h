#pragma once
// Interim per-device log (replaced by the full spdlog-backed version).
#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <vector>

namespace qb::platform {

class Log {
 public:
  explicit Log(std::string device_name);
  template <typename... Args>
  void debug(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    write(spdlog::level::debug, fmt::format(fmt, std::forward<Args>(args)...));
  }
  template <typename... Args>
  void info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    write(spdlog::level::info, fmt::format(fmt, std::forward<Args>(args)...));
  }
  template <typename... Args>
  void warn(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    write(spdlog::level::warn, fmt::format(fmt, std::forward<Args>(args)...));
  }
  template <typename... Args>
  void error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    write(spdlog::level::err, fmt::format(fmt, std::forward<Args>(args)...));
  }
  void set_level(const std::string& level);
  bool contains(const std::string& s) const;
  int count(const std::string& s) const;
  void clear() { lines_.clear(); }

 private:
  void write(spdlog::level::level_enum lvl, std::string msg);
  std::string name_;
  spdlog::level::level_enum level_ = spdlog::level::info;
  std::vector<std::string> lines_;
};

}  // namespace qb::platform
