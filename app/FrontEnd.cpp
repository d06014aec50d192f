#include "app/FrontEnd.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <thread>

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
  if (renderer_) renderer_->detach();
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
  return [](Device&) -> std::unique_ptr<SoundOutput> {
    return std::make_unique<BackendSoundOutput>(std::make_unique<SdlAudioBackend>());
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
        break;  // the letterbox follows the window size on its own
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
  if (options_.headless && options_.virtual_clock) options_.virtual_clock->advance(options_.frame_seconds);
  device_->step();
  context_->end_frame();
  pace();
}

void FrontEnd::pace() {
  if (options_.headless) return;
  const double now = real_seconds();
  if (vsync_active_) {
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

bool FrontEnd::save_screenshot(const std::string& path, std::string& error) { return context_->save_png(path, &error); }

}  // namespace qb::app
