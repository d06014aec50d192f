#pragma once
// The desktop front end of one device: the window (or a headless canvas), the window's events fed
// to the device's input, the scene drawn each frame, sound through the SDL mixer, the clipboard
// for shares, and the frame pacing.
#include <functional>
#include <memory>
#include <string>

#include "platform/render/FontLocator.h"

namespace qb::platform {
class Device;
class EventPump;
class RenderContext;
class SceneRenderer;
class SoundOutput;
class VirtualClock;
}  // namespace qb::platform

namespace qb::app {

struct FrontEndOptions {
  bool headless = false;                      // true: no window; frames run on `virtual_clock`
  platform::VirtualClock* virtual_clock = nullptr;  // headless: advanced frame_seconds per frame
  double frame_seconds = 1.0 / 60.0;          // headless frame length, and the window's frame cap
  // Headless: draw one frame in this many (1: every frame). A screenshot always draws the state it
  // saves, so scripts see the same pictures; only the frames nobody looks at are skipped.
  int draw_every = 1;
  // Headless: the virtual clock follows the wall clock (frames held to frame_seconds, a slow frame
  // counting as long as it took, up to kMaxRealtimeFrame), so two apps in one online match keep
  // the same time however busy the machine is. Off: each frame is frame_seconds, as fast as it runs.
  bool realtime = false;
  int window_long_side = 960;                 // initial window size, screen points (long side)
  bool vsync = true;                          // window: present in step with the display
  platform::FontFiles fonts;                  // empty: DejaVu Sans through fontconfig
};

class FrontEnd {
 public:
  // Opens the window or the headless canvas and adds the scene renderer to the device. Null with
  // `error` set when no window can be opened (no display) or the fonts are missing.
  static std::unique_ptr<FrontEnd> create(platform::Device& device, const FrontEndOptions& options,
                                          std::string& error);
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // Where the audio model's sound should go: the SDL mixer in a window (silent, with one warning,
  // when there is no sound device); a silent recorder headless.
  static std::function<std::unique_ptr<platform::SoundOutput>(platform::Device&)> sound_output(bool headless);

  // One frame: the window's events into the input, the device's frame (drawn by the scene
  // renderer), the picture presented, and a wait to hold the frame rate when vsync does not.
  void run_frame();
  // The window was closed or the app asked to quit.
  bool quit_requested() const;
  // Writes the last drawn frame as a PNG.
  bool save_screenshot(const std::string& path, std::string& error);

  bool headless() const { return options_.headless; }
  platform::RenderContext& context() { return *context_; }
  platform::SceneRenderer& renderer() { return *renderer_; }

 private:
  FrontEnd(platform::Device& device, FrontEndOptions options);
  void pump_events();
  void pace(bool presented);
  // The virtual time one headless frame advances.
  double headless_frame_seconds();
  // Whether this frame can look different from the last one drawn (the scene renderer's gate).
  bool frame_needed(platform::Device& device);

  platform::Device* device_;
  FrontEndOptions options_;
  std::unique_ptr<platform::RenderContext> context_;
  std::unique_ptr<platform::EventPump> pump_;
  platform::SceneRenderer* renderer_ = nullptr;  // owned by the device
  static constexpr int kVsyncProbeFrames = 30;  // frames timed to check that vsync really waits
  static constexpr double kRefreshSeconds = 0.5;  // an unchanged window is still redrawn this often
  static constexpr double kNoticeSeconds = 4.0;   // a share notice shows and fades within this long
  bool vsync_active_ = false;
  int vsync_frames_ = 0;
  double vsync_since_ = 0.0;  // real seconds
  int active_pointer_ = -1;  // the pointer (mouse or finger) that is pressed; others are ignored
  double next_frame_at_ = 0.0;  // real seconds, for the frame cap
  double last_headless_frame_at_ = 0.0;  // real seconds, for realtime headless frames
  // Skipping frames that cannot have changed (windows only).
  size_t drawn_signature_ = 0;   // of the last frame drawn
  bool force_redraw_ = true;     // the window was resized or exposed
  double refresh_at_ = 0.0;      // real seconds: a frame is drawn at least this often anyway
  int shares_seen_ = 0;
  double notice_until_ = 0.0;    // real seconds: a share notice fades in and out until then
};

}  // namespace qb::app
