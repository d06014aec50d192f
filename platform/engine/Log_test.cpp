/*
 * Checks the per-device logger through its capture and through a string stream used as the
 * console. The cases cover two devices writing to one sink, the bounded capture, filtering by
 * level and the parsing of level names. A value whose formatter counts its own calls shows that a
 * filtered line is not formatted.
 */
#include "platform/engine/Log.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/ostream_sink.h>

#include <sstream>

namespace qb::platform {
namespace {

// The null console keeps the test output quiet while the capture still receives the lines.
LogOptions quiet(std::size_t capture_lines = 2000) {
  LogOptions options;
  options.console = std::make_shared<spdlog::sinks::null_sink_mt>();
  options.capture_lines = capture_lines;
  return options;
}

// Counts how often fmt had to format it, to show filtered lines are never formatted.
struct Costly {
  // Points at the test's own counter, because format() receives the value as const.
  int* formatted;
};

}  // namespace
}  // namespace qb::platform

// A specialisation of fmt::formatter cannot be declared inside qb::platform, which is why both
// namespaces close above and open again below.
template <>
struct fmt::formatter<qb::platform::Costly> : fmt::formatter<int> {
  auto format(const qb::platform::Costly& c, format_context& ctx) const -> decltype(ctx.out()) {
    // Counts first and prints the new count, so the first formatting yields "shown 1".
    ++*c.formatted;
    return fmt::formatter<int>::format(*c.formatted, ctx);
  }
};

namespace qb::platform {
namespace {

TEST(Log, DevicesSharingAConsoleSinkEachNameTheirOwnLines) {
  std::ostringstream console_text;
  LogOptions options;
  options.console = std::make_shared<spdlog::sinks::ostream_sink_mt>(console_text);
  // Each Log gets a copy of options, and the copies point to the same sink object.
  Log master("master", options);
  Log guest("friend", options);

  master.info("party {} opened", "QX7K2P");
  guest.warn("joined with {} players", 2);
  master.error("lost {:.1f} s", 1.5);

  const auto lines = master.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, spdlog::level::info);
  EXPECT_EQ(lines[0].message, "party QX7K2P opened");
  // The leading "] " ties the level to the end of the time stamp, whose value changes from run to
  // run.
  EXPECT_NE(lines[0].text.find("] [info] [master] party QX7K2P opened"), std::string::npos);
  EXPECT_EQ(lines[1].level, spdlog::level::err);
  EXPECT_NE(lines[1].text.find("[error] [master] lost 1.5 s"), std::string::npos);
  EXPECT_FALSE(master.contains("joined"));

  ASSERT_EQ(guest.lines().size(), 1u);
  EXPECT_NE(guest.lines()[0].text.find("[warning] [friend] joined with 2 players"), std::string::npos);

  const std::string console = console_text.str();
  EXPECT_NE(console.find("[master] party QX7K2P opened\n"), std::string::npos);
  EXPECT_NE(console.find("[friend] joined with 2 players\n"), std::string::npos);
  EXPECT_NE(console.find("[master] lost 1.5 s\n"), std::string::npos);
}

TEST(Log, CaptureKeepsTheNewestLinesAndMatchesMessagesOnly) {
  Log log("player", quiet(3));
  // Five lines into a capture of three leave rounds 3, 4 and 5.
  for (int i = 1; i <= 5; ++i) log.info("round {} of 5", i);

  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines.front().message, "round 3 of 5");
  EXPECT_EQ(lines.back().message, "round 5 of 5");
  EXPECT_EQ(log.count("of 5"), 3u);
  EXPECT_TRUE(log.contains("round 4"));
  EXPECT_FALSE(log.contains("round 2"));
  // The device name and level are on the line but are not part of the message.
  EXPECT_FALSE(log.contains("player"));
  EXPECT_FALSE(log.contains("info"));

  log.clear();
  EXPECT_TRUE(log.lines().empty());
  log.info("after clear");
  EXPECT_EQ(log.count("after clear"), 1u);
}

TEST(Log, LevelFiltersLinesWithoutFormattingThem) {
  Log log("master", quiet());
  int formatted = 0;

  // quiet() leaves the level at info, so a debug line is filtered.
  log.debug("hidden {}", Costly{&formatted});
  EXPECT_EQ(formatted, 0);
  EXPECT_TRUE(log.lines().empty());

  ASSERT_TRUE(log.set_level("debug"));
  log.debug("shown {}", Costly{&formatted});
  EXPECT_EQ(formatted, 1);
  EXPECT_TRUE(log.contains("shown 1"));

  ASSERT_TRUE(log.set_level("warn"));
  log.info("hidden {}", Costly{&formatted});
  log.warn("kept {}", Costly{&formatted});
  // One formatting for "shown" and one for "kept", although two sinks received each line.
  EXPECT_EQ(formatted, 2);
  EXPECT_EQ(log.count("hidden"), 0u);
  EXPECT_EQ(log.count("kept"), 1u);

  ASSERT_TRUE(log.set_level("off"));
  log.error("silenced");
  EXPECT_FALSE(log.contains("silenced"));
}

TEST(Log, SetLevelParsesNamesAndKeepsTheLevelOnBadText) {
  const std::pair<std::string_view, spdlog::level::level_enum> names[] = {
      {"trace", spdlog::level::trace}, {"debug", spdlog::level::debug},
      {"info", spdlog::level::info},   {"warn", spdlog::level::warn},
      {"error", spdlog::level::err},   {"off", spdlog::level::off},
      {"WARN", spdlog::level::warn},   {"Debug", spdlog::level::debug},
  };
  Log log("master", quiet());
  for (const auto& [name, level] : names) {
    EXPECT_TRUE(log.set_level(name)) << name;
    EXPECT_EQ(log.level(), level) << name;
  }

  log.set_level(spdlog::level::info);
  // Only whole names match: "warnings" and the trailing space in "info " both fail.
  for (std::string_view bad : {"", "verbose", "warnings", "info "}) {
    EXPECT_FALSE(log.set_level(bad)) << bad;
    EXPECT_EQ(log.level(), spdlog::level::info) << bad;
  }
  // The level was put back to info before the loop, so all four warnings pass the filter into the
  // capture.
  EXPECT_EQ(log.count("unknown log level"), 4u);
  EXPECT_EQ(log.lines().back().level, spdlog::level::warn);
}

}  // namespace
}  // namespace qb::platform
