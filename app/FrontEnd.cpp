#include "app/FrontEnd.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <thread>

#include "app/FrameSignature.h"
#include "platform/audio/BackendSoundOutput.h"
#include "platform/audio/RecordingSoundOutput.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/EventPump.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SceneRenderer.h"
#include "platform/share/ShareService.h"
#include "platform/ui/UiSystem.h"

namespace qb::app {

using namespace qb::platform;

namespace {

double real_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A party code is one short word; anything else is shared as text.
bool looks_like_code(const std::string& text) {
  return !text.empty() && text.size() <= 12 && text.find_first_of(" \t\n") == std::string::npos;
}

// Sends the sound back end's lines to a device's log; lines that come while `held` wait for release().
class DeviceLogSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit DeviceLogSink(Log& log) : log_(&log) {}
  void release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    for (const auto& [level, text] : waiting_) forward(level, text);
    waiting_.clear();
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::string text(msg.payload.data(), msg.payload.size());
    if (held_) {
      waiting_.emplace_back(msg.level, std::move(text));
    } else {
      forward(msg.level, text);
    }
  }
  void flush_() override {}

 private:
  void forward(spdlog::level::level_enum level, const std::string& text) {
    if (level >= spdlog::level::err) {
      log_->error("{}", text);
    } else if (level == spdlog::level::warn) {
      log_->warn("{}", text);
    } else {
      log_->info("{}", text);
    }
  }
  Log* log_;
  bool held_ = true;
  std::vector<std::pair<spdlog::level::level_enum, std::string>> waiting_;
};

// Sends stderr to /dev/null for as long as it lives (no other thread may be writing meanwhile).
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDERR_FILENO);
      ::close(null);
    }
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// With no display SDL may still "open" windows on a video driver that shows nothing; those only
// count when asked for by name.
bool display_available(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display available for a window: ") + SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if ((name == "offscreen" || name == "dummy" || name == "evdev") && (!asked || name != asked)) {
    error = "no display found: SDL could only use its '" + name + "' video driver, which shows nothing";
    return false;
  }
  return true;
}

}  // namespace

FrontEnd::FrontEnd(Device& device, FrontEndOptions options) : device_(&device), options_(std::move(options)) {}

FrontEnd::~FrontEnd() {
  if (auto* share = device_->subsystem<ShareService>()) share->set_handler({});
  device_->set_url_handler({});
  // The scene renderer belongs to the device, which may outlive the context it draws into.
  if (renderer_) {
    renderer_->set_draw_gate({});
    renderer_->detach();
  }
  pump_.reset();
}

std::unique_ptr<FrontEnd> FrontEnd::create(Device& device, const FrontEndOptions& options, std::string& error) {
  std::unique_ptr<FrontEnd> fe(new FrontEnd(device, options));
  RenderContextParams params;
  params.windowed = !options.headless;
  params.vsync = options.vsync;
  params.window_long_side = options.window_long_side;
  params.font_regular = options.fonts.regular;
  params.font_bold = options.fonts.bold;
  params.orientation = device.orientation() == Orientation::Landscape ? CanvasOrientation::Landscape
                                                                       : CanvasOrientation::Portrait;
  if (!options.headless && !display_available(error)) return nullptr;
  fe->context_ = RenderContext::create(params, error);
  if (!fe->context_) return nullptr;
  if (!options.headless) {
    fe->pump_ = std::make_unique<EventPump>(*fe->context_);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(fe->context_->sdl_renderer(), &info) == 0) {
      fe->vsync_active_ = options.vsync && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    if (!fe->vsync_active_) device.log().info("no vsync: holding {} frames a second with a timer",
                                               static_cast<int>(1.0 / options.frame_seconds + 0.5));
  }
  fe->renderer_ = &device.add_subsystem<SceneRenderer>(*fe->context_);
  // A window draws only frames that can look different; headless runs draw every frame, or one in
  // `draw_every` (a screenshot draws what it saves).
  if (!options.headless) {
    fe->renderer_->set_draw_gate([fe_ptr = fe.get()](Device& d) { return fe_ptr->frame_needed(d); });
  } else if (options.draw_every > 1) {
    fe->renderer_->set_draw_gate([every = options.draw_every](Device& d) { return d.time().frame_count % every == 0; });
  }

  // A share puts the text on the clipboard (a phone would open its share sheet) and says so.
  if (auto* share = device.subsystem<ShareService>()) {
    const bool windowed = !options.headless;
    share->set_handler([share, windowed, &log = device.log()](const ShareService::Share& s) {
      if (windowed && SDL_SetClipboardText(s.text.c_str()) != 0) {
        log.warn("could not put the shared text on the clipboard: {}", SDL_GetError());
      }
      share->set_notice(looks_like_code(s.text) ? "Code copied to the clipboard" : "Copied to the clipboard");
    });
  }
  if (!options.headless) {
    device.set_url_handler([&log = device.log()](const std::string& url) {
      if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        log.info("{} opens on a phone only", url);
        return;
      }
      if (SDL_OpenURL(url.c_str()) != 0) log.warn("could not open {}: {}", url, SDL_GetError());
    });
  }
  return fe;
}

std::function<std::unique_ptr<SoundOutput>(Device&)> FrontEnd::sound_output(bool headless) {
  if (headless) {
    return [](Device& device) -> std::unique_ptr<SoundOutput> { return std::make_unique<RecordingSoundOutput>(device); };
  }
  return [](Device& device) -> std::unique_ptr<SoundOutput> {
    // The sound libraries print their own complaints while they look for a device (ALSA with no
    // sound card); the back end's one clear warning is what the user gets, in the device's log.
    auto sink = std::make_shared<DeviceLogSink>(device.log());
    SdlAudioParams params;
    params.logger = std::make_shared<spdlog::logger>("audio", sink);
    std::unique_ptr<SdlAudioBackend> backend;
    {
      const QuietStderr quiet;
      backend = std::make_unique<SdlAudioBackend>(params);
    }
    sink->release();
    return std::make_unique<BackendSoundOutput>(std::move(backend));
  };
}

bool FrontEnd::quit_requested() const { return device_->quit_requested(); }

void FrontEnd::pump_events() {
  if (!pump_) return;
  Input* input = device_->subsystem<Input>();
  for (const RawInputEvent& e : pump_->poll_events()) {
    switch (e.type) {
      case RawInputType::PointerDown:
        if (!input || active_pointer_ >= 0) break;
        active_pointer_ = e.pointer;
        input->pointer_down(e.position);
        break;
      case RawInputType::PointerMove:
        if (!input) break;
        if (active_pointer_ == e.pointer || (active_pointer_ < 0 && e.pointer == 0)) input->pointer_move(e.position);
        break;
      case RawInputType::PointerUp:
        if (!input || active_pointer_ != e.pointer) break;
        active_pointer_ = -1;
        input->pointer_up(e.position);
        break;
      case RawInputType::KeyDown:
        // Repeats reach the input too: held backspace keeps deleting in a text field.
        if (input) input->press_key(e.key);
        break;
      case RawInputType::KeyUp:
        if (input) input->release_key(e.key);
        break;
      case RawInputType::TextInput:
        if (input) input->text(e.text);
        break;
      case RawInputType::Quit:
        device_->quit();
        break;
      case RawInputType::WindowResized:
        force_redraw_ = true;  // the letterbox follows the new size in the next frame drawn
        break;
    }
  }
  // The system's text input (and its on-screen keyboard, where there is one) only while a field has focus.
  const auto* ui = device_->subsystem<UiSystem>();
  const bool typing = ui && ui->focused_field();
  if (typing && !pump_->text_input_active()) pump_->start_text_input();
  if (!typing && pump_->text_input_active()) pump_->stop_text_input();
}

void FrontEnd::run_frame() {
  pump_events();
  if (options_.headless && options_.virtual_clock) options_.virtual_clock->advance(headless_frame_seconds());
  device_->step();
  const bool drawn = renderer_->drew_last_frame();
  if (drawn) context_->end_frame();
  pace(drawn);
}

double FrontEnd::headless_frame_seconds() {
  if (!options_.realtime) return options_.frame_seconds;
  const double now = real_seconds();
  const double last = last_headless_frame_at_;
  last_headless_frame_at_ = now;
  if (last <= 0.0) return options_.frame_seconds;
  // A stall longer than this is time lost: the device would otherwise take it in one huge step.
  constexpr double kMaxRealtimeFrame = 0.25;  // seconds
  return std::clamp(now - last, 0.0, kMaxRealtimeFrame);
}

bool FrontEnd::frame_needed(Device& device) {
  const double now = real_seconds();
  if (const auto* share = device.subsystem<ShareService>(); share && share->share_count() != shares_seen_) {
    shares_seen_ = share->share_count();
    notice_until_ = now + kNoticeSeconds;
  }
  const size_t signature = frame_signature(device);
  const bool needed = force_redraw_ || signature != drawn_signature_ || now >= refresh_at_ || now < notice_until_;
  if (needed) {
    drawn_signature_ = signature;
    force_redraw_ = false;
    refresh_at_ = now + kRefreshSeconds;
  }
  return needed;
}

void FrontEnd::pace(bool presented) {
  if (options_.headless && !options_.realtime) return;
  const double now = real_seconds();
  // A frame not presented does not wait for the display: the timer holds the rate then.
  if (vsync_active_ && presented && !options_.headless) {
    // Some drivers report vsync and do not wait: if the first frames come far too fast, use the timer.
    if (++vsync_frames_ == 1) vsync_since_ = now;
    if (vsync_frames_ == kVsyncProbeFrames) {
      const double per_frame = (now - vsync_since_) / (kVsyncProbeFrames - 1);
      if (per_frame < options_.frame_seconds * 0.5) {
        vsync_active_ = false;
        device_->log().info("the display does not hold frames back; holding {} frames a second with a timer",
                            static_cast<int>(1.0 / options_.frame_seconds + 0.5));
      }
    }
    if (vsync_active_) return;
  }
  if (next_frame_at_ <= 0.0 || now - next_frame_at_ > 0.25) next_frame_at_ = now;  // start, or after a stall
  next_frame_at_ += options_.frame_seconds;
  const double wait = next_frame_at_ - now;
  if (wait > 0.0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
}

bool FrontEnd::save_screenshot(const std::string& path, std::string& error) {
  // A headless run that skipped the last frame draws the current state first.
  if (options_.headless && !renderer_->drew_last_frame()) {
    renderer_->draw(*device_);
    context_->end_frame();
  }
  return context_->save_png(path, &error);
}

}  // namespace qb::app
