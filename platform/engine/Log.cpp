/*
 * Sets up one device's logger: a private spdlog logger that hands each accepted line to a console
 * sink and to an in-memory ring. The ring lays a line out with the same pattern as the console and
 * keeps the bare message beside it; the query methods read that ring under the sink's mutex. Level
 * names given as text are looked up in a small table.
 */
#include "platform/engine/Log.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <deque>
#include <mutex>

namespace qb::platform {

namespace {

// %n is the logger name, which is the device name.
constexpr const char* kPattern = "[%Y-%m-%d %H:%M:%S.%e] [%^%l%$] [%n] %v";

struct LevelName {
  std::string_view name;
  spdlog::level::level_enum level;
};

// spdlog prints one of these levels as "warning" while the name accepted here is "warn", so the
// table holds its own spellings.
constexpr std::array<LevelName, 6> kLevels{{
    {"trace", spdlog::level::trace},
    {"debug", spdlog::level::debug},
    {"info", spdlog::level::info},
    {"warn", spdlog::level::warn},
    {"error", spdlog::level::err},
    {"off", spdlog::level::off},
}};

}  // namespace

// Ring of the most recent lines. Locked so a line logged from a thread we do not own (SDL
// runs audio callbacks on its own thread) never races a test reading the capture.
class Log::CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit CaptureSink(std::size_t capacity) : capacity_(capacity) {}

  std::vector<LogLine> lines() {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
  }

  std::size_t count(std::string_view substring) {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
      return l.message.find(substring) != std::string::npos;
    }));
  }

  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 protected:
  // base_sink::log() already holds mutex_ when it calls this, so locking again here would
  // deadlock.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // Without this return, a capacity of 0 would equal the size of the empty deque and pop_front()
    // would run on nothing.
    if (capacity_ == 0) return;
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    std::string text(formatted.data(), formatted.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (lines_.size() == capacity_) lines_.pop_front();
    // The payload is only a view into a buffer owned by the logging call, so it is copied into a
    // string of its own.
    lines_.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size()), std::move(text)});
  }
  void flush_() override {}

 private:
  std::size_t capacity_;
  std::deque<LogLine> lines_;
};

// Members initialise in declaration order: device_ and capture_ must come before logger_, which
// takes both.
Log::Log(std::string device, LogOptions options)
    : device_(std::move(device)),
      capture_(std::make_shared<CaptureSink>(options.capture_lines)),
      logger_(device_, {options.console ? std::move(options.console)
                                        : std::make_shared<spdlog::sinks::stderr_color_sink_mt>(),
                        capture_}) {
  assert(!device_.empty() && "a Log needs a device name");
  // This replaces the formatter of a shared console sink too, which does no harm as each Log sets
  // the same pattern.
  logger_.set_pattern(kPattern);
  logger_.set_level(options.level);
  logger_.flush_on(spdlog::level::warn);
}

Log::~Log() = default;

bool Log::set_level(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto* it = std::find_if(kLevels.begin(), kLevels.end(),
                                [&](const LevelName& l) { return l.name == lower; });
  if (it == kLevels.end()) {
    // The warning passes through the same filter, so it does not show while the level is error or
    // off.
    warn("unknown log level '{}' (use trace, debug, info, warn, error or off); keeping '{}'", name,
         spdlog::level::to_string_view(logger_.level()));
    return false;
  }
  logger_.set_level(it->level);
  return true;
}

void Log::set_level(spdlog::level::level_enum level) { logger_.set_level(level); }

spdlog::level::level_enum Log::level() const { return logger_.level(); }

bool Log::should_log(spdlog::level::level_enum level) const { return logger_.should_log(level); }

std::vector<LogLine> Log::lines() const { return capture_->lines(); }

bool Log::contains(std::string_view substring) const { return capture_->count(substring) > 0; }

std::size_t Log::count(std::string_view substring) const { return capture_->count(substring); }

void Log::clear() { capture_->clear(); }

void Log::flush() { logger_.flush(); }

}  // namespace qb::platform
