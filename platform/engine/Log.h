#pragma once

// Per-device logger. Every device (app instance) owns one Log; several devices share a
// process, so nothing here touches spdlog's global registry or default logger.
//
// Each line goes to a console sink (stderr with colour unless another sink is given; the
// same sink object may be shared by several devices) and to an in-memory capture of the
// most recent lines, which tests query. A line the level filters out costs one integer
// compare: nothing is formatted.

#include <spdlog/logger.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb::platform {

struct LogLine {
  spdlog::level::level_enum level = spdlog::level::info;
  std::string message;  // the formatted message alone
  std::string text;     // the whole line as printed: "[time] [level] [device] message"
};

struct LogOptions {
  // Console sink; null creates a new stderr colour sink. Pass one sink to several Logs to
  // share it, or an spdlog null_sink to keep tests quiet.
  std::shared_ptr<spdlog::sinks::sink> console;
  // Lines kept in the capture; the oldest are dropped first. 0 disables the capture.
  std::size_t capture_lines = 2000;
  spdlog::level::level_enum level = spdlog::level::info;
};

class Log {
 public:
  // `device` names the instance on every line ("master", "friend", "player"...).
  explicit Log(std::string device, LogOptions options = {});
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  template <typename... Args>
  void trace(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    logger_.trace(fmt, std::forward<Args>(args)...);
  }
  template <typename... Args>
  void debug(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    logger_.debug(fmt, std::forward<Args>(args)...);
  }
  template <typename... Args>
  void info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    logger_.info(fmt, std::forward<Args>(args)...);
  }
  template <typename... Args>
  void warn(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    logger_.warn(fmt, std::forward<Args>(args)...);
  }
  template <typename... Args>
  void error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    logger_.error(fmt, std::forward<Args>(args)...);
  }

  // Accepts trace, debug, info, warn, error, off (any letter case). Unknown text logs a
  // warning and keeps the current level; returns whether the level was applied.
  bool set_level(std::string_view name);
  void set_level(spdlog::level::level_enum level);
  spdlog::level::level_enum level() const;
  bool should_log(spdlog::level::level_enum level) const;

  const std::string& device() const { return device_; }

  // Captured lines, oldest first. contains() and count() match the message part only, so
  // the device name and the time stamp never produce false hits; count() counts lines.
  std::vector<LogLine> lines() const;
  bool contains(std::string_view substring) const;
  std::size_t count(std::string_view substring) const;
  void clear();

  void flush();

 private:
  class CaptureSink;

  std::string device_;
  std::shared_ptr<CaptureSink> capture_;
  spdlog::logger logger_;
};

}  // namespace qb::platform
