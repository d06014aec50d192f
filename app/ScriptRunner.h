#pragma once
// Scripted play: a small line-based language that drives a device the way a person would (clicks,
// typing, taps, drags, keys, the on-screen stick) and checks what it shows. One command a line:
//
//   wait SECONDS                     expect-active NAME [TIMEOUT]
//   click NAME                       expect-hidden NAME [TIMEOUT]
//   type NAME TEXT                   expect-text NAME REGEX [TIMEOUT]
//   tap X Y                          save-text NAME FILE
//   drag X1 Y1 X2 Y2 SECONDS         type-file NAME FILE [TIMEOUT]
//   press KEY                        screenshot FILE
//   hold KEY SECONDS                 quit
//   joystick NAME X Y SECONDS        layout-check [on|off]
//
// Names are object names; coordinates are screen reference units (720 x 1280 portrait, origin top
// left); times are app seconds (a virtual clock when headless). TEXT is the rest of the line. A
// REGEX with spaces is written in double quotes (\" for a quote inside). `#` starts a comment line.
// Expects wait up to their timeout for what they look for; where several objects share a name
// (rows of a list), expect-text holds when any shown one matches. type-file waits for FILE to exist
// with some text (it may come from another process), then types its first line.
//
// layout-check looks at the screen now and fails naming what overlaps, is clipped, spills out of
// its panel, lies off the screen or covers a button (platform/ui/LayoutCheck.h). With
// `layout_check` on (or after `layout-check on`) the runner checks every frame where what the UI
// shows has changed, once the panels have settled, and fails the line that was running.
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/TextLayout.h"

namespace qb::platform {
class Device;
}

namespace qb::app {

struct ScriptOptions {
  double default_timeout = 5.0;   // app seconds an expect waits when the line gives no timeout
  double file_timeout = 30.0;     // seconds type-file waits, counted in app and in real time
  // Writes the last drawn frame as a PNG; false with a reason on failure. Unset: `screenshot`
  // lines fail (nothing is drawn).
  std::function<bool(const std::string& path, std::string& error)> screenshot;
  // The layout check on every frame where the shown UI changed, from the first line on.
  bool layout_check = false;
  // The widths of texts as drawn; unset: the estimate.
  platform::TextMeasure measure;
};

class ScriptStep;

class ScriptRunner {
 public:
  // The parsed script; null with `error` naming the line when a line is not understood.
  static std::unique_ptr<ScriptRunner> parse(std::string_view text, std::string name, ScriptOptions options,
                                             std::string& error);
  static std::unique_ptr<ScriptRunner> load(const std::string& path, ScriptOptions options, std::string& error);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Runs the script until it has to wait for a frame. Call once before each frame of the device.
  void tick(platform::Device& device);

  bool finished() const { return finished_; }
  bool failed() const { return !failure_.empty(); }
  // 0 when every line held, 1 when one did not (see message()).
  int exit_code() const { return failed() ? 1 : 0; }
  // "SCRIPT:LINE: `text`: what was seen" for the line that failed; empty otherwise.
  const std::string& message() const { return failure_; }
  // Waiting for another process to write a file: the caller should not spin the CPU meanwhile.
  bool waiting_on_file() const;
  size_t line_count() const { return steps_.size(); }

  // Shared with the steps while they run.
  struct Context {
    platform::Device* device = nullptr;
    const ScriptOptions* options = nullptr;
    std::set<std::string, std::less<>>* seen = nullptr;  // object names found so far
    double now = 0.0;                                     // device unscaled seconds
    std::chrono::steady_clock::time_point real_now;
    bool* layout_check = nullptr;  // the every-frame check is on
  };

  // The layout check now: empty when the screen is tidy, else every problem, one a line.
  static std::string check_layout(platform::Device& device, const ScriptOptions& options);

 private:
  ScriptRunner(std::string name, ScriptOptions options);
  void fail(const ScriptStep& step, const std::string& what);
  // The every-frame check: true when the screen is tidy or has not settled since it changed.
  bool watch_layout(platform::Device& device, std::string& problems);

  std::string name_;
  ScriptOptions options_;
  std::vector<std::unique_ptr<ScriptStep>> steps_;
  size_t next_ = 0;
  bool finished_ = false;
  std::string failure_;
  std::set<std::string, std::less<>> seen_;
  bool layout_check_ = false;
  size_t shown_signature_ = 0;   // of what the UI showed when last looked at
  bool layout_pending_ = false;  // it changed and has not been checked yet
  double changed_at_ = 0.0;      // device unscaled seconds
};

}  // namespace qb::app
