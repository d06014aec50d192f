/*
 * Owns the SDL window, renderer and drawing canvas, and the text, texture, 2D and 3D services
 * built on them. With a window, drawing goes to an offscreen texture of fixed size that end_frame
 * scales into the window between black bars; headless, it goes straight into a memory surface
 * through the software renderer. A frame runs from begin_frame through drawing and balanced
 * push_clip and pop_clip calls to end_frame. Queued 3D work is flushed before a clip change, a
 * read-back or the end of the frame, so it lands under the state it was queued with.
 */
#include "platform/render/RenderContext.h"

#include "platform/render/FontLocator.h"
#include "platform/render/Painter2D.h"
#include "platform/render/Renderer3D.h"
#include "platform/render/TextRenderer.h"
#include "platform/render/TextureLibrary.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace qb::platform {
namespace {

constexpr int kLongSide = 1280;
constexpr int kShortSide = 720;
// The smallest window, in screen points, portrait (swapped in landscape).
constexpr int kMinWindowShort = 180;
constexpr int kMinWindowLong = 320;

// Puts the short side on x for portrait and on y for landscape, so callers can work in short and
// long sides.
glm::ivec2 oriented(CanvasOrientation o, int short_side, int long_side) {
  return o == CanvasOrientation::Portrait ? glm::ivec2{short_side, long_side}
                                          : glm::ivec2{long_side, short_side};
}

}  // namespace

glm::ivec2 canvas_size(CanvasOrientation orientation) { return oriented(orientation, kShortSide, kLongSide); }

std::unique_ptr<RenderContext> RenderContext::create(const RenderContextParams& params, std::string& error) {
  std::unique_ptr<RenderContext> ctx(new RenderContext());
  // The logger and orientation must be set first, since init_window uses both.
  ctx->log_ = params.logger ? params.logger : spdlog::default_logger();
  ctx->orientation_ = params.orientation;
  const bool ok = params.windowed ? ctx->init_window(params, error) : ctx->init_headless(error);
  // Returning null destroys the half-built context, and the destructor releases just the parts
  // that were made. The services are not attempted unless a renderer exists.
  if (!ok || !ctx->init_services(params, error)) {
    return nullptr;
  }
  return ctx;
}

RenderContext::~RenderContext() {
  // Everything holding textures goes before the renderer that owns them.
  renderer3d_.reset();
  text_.reset();
  painter_.reset();
  textures_.reset();
  // The canvas goes before its renderer, the renderer before the window or surface it draws to,
  // and the video subsystem last.
  if (canvas_ != nullptr) {
    SDL_DestroyTexture(canvas_);
  }
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
  }
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
  }
  if (surface_ != nullptr) {
    SDL_FreeSurface(surface_);
  }
  // SDL counts subsystem starts, so this balances a successful start and is skipped when headless
  // or after a failed one.
  if (video_initialised_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

bool RenderContext::init_window(const RenderContextParams& params, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display available for a window: ") + SDL_GetError();
    return false;
  }
  video_initialised_ = true;

  int long_side = std::max(params.window_long_side, kMinWindowLong);
  SDL_Rect usable{};
  // If the display's bounds cannot be read, the requested size is used without a cap.
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // Leave room for window decorations.
    const glm::ivec2 fit = oriented(orientation_, usable.w, usable.h);
    // fit.y is the room for the long side and fit.x for the short one. On a 1920 x 1080 area in
    // portrait, the cap is min(972, 3072) = 972, which gives a window of 546 x 972.
    const int cap = std::min(fit.y * 9 / 10, fit.x * 9 / 10 * 16 / 9);
    // The inner max lets the minimum win on a tiny display and keeps the upper bound of the clamp
    // from falling below the lower one.
    long_side = std::clamp(long_side, kMinWindowLong, std::max(cap, kMinWindowLong));
  }
  const glm::ivec2 size = oriented(orientation_, long_side * 9 / 16, long_side);
  window_ = SDL_CreateWindow(params.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                             size.y, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  const glm::ivec2 min_size = oriented(orientation_, kMinWindowShort, kMinWindowLong);
  SDL_SetWindowMinimumSize(window_, min_size.x, min_size.y);

  // Render-target support is requested because frames are drawn into the canvas texture, not the
  // window.
  const Uint32 flags = static_cast<Uint32>(SDL_RENDERER_TARGETTEXTURE) |
                       (params.vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u);
  if (!params.software_renderer) {
    renderer_ = SDL_CreateRenderer(window_, -1, flags | SDL_RENDERER_ACCELERATED);
  }
  // Reached both when software rendering was asked for and when the accelerated renderer could not
  // be created.
  if (renderer_ == nullptr) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (renderer_ == nullptr) {
    error = std::string("cannot create a renderer for the window: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  log_->info("render: window {}x{} points, renderer '{}'", size.x, size.y,
             info.name != nullptr ? info.name : "?");
  return make_canvas_texture(error);
}

bool RenderContext::init_headless(std::string& error) {
  // Square, so both orientations fit without making a new renderer (textures are tied to it).
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, kLongSide, kLongSide, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface_ == nullptr) {
    error = std::string("cannot allocate the headless canvas: ") + SDL_GetError();
    return false;
  }
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (renderer_ == nullptr) {
    error = std::string("cannot create the software renderer: ") + SDL_GetError();
    return false;
  }
  return true;
}

bool RenderContext::init_services(const RenderContextParams& params, std::string& error) {
  FontFiles fonts{params.font_regular, params.font_bold};
  // The default fonts are looked up if either face is missing, and a failed lookup is then fatal.
  // A path given by the caller is kept, and just the missing face is filled in.
  if ((fonts.regular.empty() || fonts.bold.empty())) {
    FontFiles found;
    if (!FontLocator::find_default(found, error)) {
      return false;
    }
    if (fonts.regular.empty()) {
      fonts.regular = found.regular;
    }
    if (fonts.bold.empty()) {
      fonts.bold = found.bold;
    }
  }
  text_ = TextRenderer::create(renderer_, fonts, params.text_cache_entries, *log_, error);
  if (!text_) {
    return false;
  }
  textures_ = std::make_unique<TextureLibrary>(renderer_, *log_);
  painter_ = std::make_unique<Painter2D>(renderer_, params.shape_cache_entries, *log_);
  renderer3d_ = std::make_unique<Renderer3D>(renderer_);
  // surface_ is set in headless mode alone, so with a window this passes null.
  renderer3d_->set_canvas(surface_, size());
  renderer3d_->set_viewport(bounds());
  return true;
}

bool RenderContext::make_canvas_texture(std::string& error) {
  if (canvas_ != nullptr) {
    // The old canvas may still be the render target, so it is unbound before being destroyed.
    // Clearing the flag makes the next bind_canvas select the new texture.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_DestroyTexture(canvas_);
    canvas_bound_ = false;
  }
  const glm::ivec2 s = size();
  canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, s.x, s.y);
  if (canvas_ == nullptr) {
    error = std::string("cannot create the offscreen canvas: ") + SDL_GetError();
    return false;
  }
  // Smooth scaling when the canvas is fitted to the window.
  SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeLinear);
  return true;
}

Rect RenderContext::bounds() const {
  const glm::ivec2 s = size();
  return {0.0f, 0.0f, static_cast<float>(s.x), static_cast<float>(s.y)};
}

void RenderContext::set_orientation(CanvasOrientation orientation) {
  if (orientation == orientation_) {
    return;
  }
  orientation_ = orientation;
  // The stored clips are in the old canvas's coordinates and mean nothing on the new one.
  clips_.clear();
  if (renderer3d_) {
    renderer3d_->set_canvas(surface_, size());
    renderer3d_->set_viewport(bounds());
  }
  // Headless needs no new canvas: the square surface already holds either orientation.
  if (window_ == nullptr) {
    return;
  }
  const Uint32 flags = SDL_GetWindowFlags(window_);
  const glm::ivec2 min_size = oriented(orientation_, kMinWindowShort, kMinWindowLong);
  SDL_SetWindowMinimumSize(window_, min_size.x, min_size.y);
  // A maximised or fullscreen window keeps its size, and the letterbox absorbs the new shape.
  if ((flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) == 0) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // True when the window's shape disagrees with the new orientation: 1280 x 720 becomes 720 x
    // 1280 for portrait, while a window that is already upright is left alone.
    if ((orientation_ == CanvasOrientation::Portrait) == (w > h)) {
      SDL_SetWindowSize(window_, h, w);
    }
  }
  std::string error;
  if (!make_canvas_texture(error)) {
    log_->error("render: {}", error);
  }
}

// In screen points, which can differ from the pixel size used in end_frame on high-DPI displays.
// Headless reports the canvas size, as there is no window to fit.
glm::ivec2 RenderContext::window_size() const {
  if (window_ == nullptr) {
    return size();
  }
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

Letterbox RenderContext::window_letterbox() const { return Letterbox::fit(size(), window_size()); }

void RenderContext::bind_canvas() {
  if (window_ != nullptr) {
    // The flag avoids switching targets again when the canvas is already selected, so any code
    // that changes the target must update it too.
    if (!canvas_bound_) {
      SDL_SetRenderTarget(renderer_, canvas_);
      canvas_bound_ = true;
    }
  } else {
    const glm::ivec2 s = size();
    // Limits drawing to the canvas's part of the square surface, for example 720 x 1280 of 1280 x
    // 1280 in portrait.
    const SDL_Rect viewport{0, 0, s.x, s.y};
    SDL_RenderSetViewport(renderer_, &viewport);
  }
}

void RenderContext::begin_frame(Rgba8 clear) {
  clips_.clear();
  bind_canvas();
  // Comes after binding because SDL keeps clip state per render target. A clip left from the
  // previous frame would otherwise restrict the fill below.
  SDL_RenderSetClipRect(renderer_, nullptr);
  // A fill rather than SDL_RenderClear: the headless surface is larger than the canvas.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderFillRect(renderer_, nullptr);
}

void RenderContext::end_frame() {
  // Queued 3D must be drawn while the canvas is still the target; after the switch below it would
  // land in the window.
  renderer3d_->flush_3d();
  if (window_ == nullptr) {
    SDL_RenderFlush(renderer_);
    return;
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  canvas_bound_ = false;
  int out_w = 0;
  int out_h = 0;
  // Measured in pixels, not points, so the canvas fills a high-DPI window correctly.
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  const Rect dst = Letterbox::fit(size(), {out_w, out_h}).destination();
  // The window's buffer is not preserved after a present, so the bars are repainted black for each
  // frame.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect d{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                   static_cast<int>(dst.h)};
  SDL_RenderCopy(renderer_, canvas_, nullptr, &d);
  SDL_RenderPresent(renderer_);
}

void RenderContext::push_clip(const Rect& rect) {
  const Rect current = clips_.empty() ? bounds() : clips_.back();
  // Storing the intersection means a nested clip can shrink the area but not widen it, and popping
  // simply returns to the entry below. A clip over x 50..150 inside one over 0..100 becomes
  // 50..100.
  clips_.push_back(current.intersect(rect));
  apply_clip();
}

void RenderContext::pop_clip() {
  assert(!clips_.empty() && "pop_clip without a matching push_clip");
  // With asserts compiled out, an extra pop leaves the stack empty and clipping off.
  if (!clips_.empty()) {
    clips_.pop_back();
  }
  apply_clip();
}

void RenderContext::apply_clip() {
  // Clipping applies to queued 3D too, so draw what was queued under the old clip first.
  renderer3d_->flush_3d();
  if (clips_.empty()) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const Rect& c = clips_.back();
  const int x0 = static_cast<int>(std::lround(c.x));
  const int y0 = static_cast<int>(std::lround(c.y));
  // Rounds both edges and subtracts, rather than rounding the width, so clips that touch share an
  // edge. For x = 10.4 and w = 10.2, the edges are 10 and 21, and a neighbour starting at 20.6
  // also begins at 21.
  SDL_Rect r{x0, y0, static_cast<int>(std::lround(c.right())) - x0,
             static_cast<int>(std::lround(c.bottom())) - y0};
  if (r.w <= 0 || r.h <= 0) {
    // SDL treats an empty clip as "no clip"; a one-texel clip outside the canvas hides everything.
    r = {-2, -2, 1, 1};
  }
  SDL_RenderSetClipRect(renderer_, &r);
}

RgbaImage RenderContext::read_pixels() {
  renderer3d_->flush_3d();
  // After end_frame the window is the target, so the canvas is selected for the read and released
  // again afterwards. The finished frame can therefore still be read between frames.
  const bool rebind = window_ != nullptr && !canvas_bound_;
  if (rebind) {
    bind_canvas();
  }
  const glm::ivec2 s = size();
  RgbaImage image(s.x, s.y);
  const SDL_Rect rect{0, 0, s.x, s.y};
  // The requested format matches the image's r, g, b, a byte order, at 4 bytes per texel. A
  // failure is logged and the image is still returned.
  if (SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGBA32, image.data(), s.x * 4) != 0) {
    log_->error("render: cannot read the canvas: {}", SDL_GetError());
  }
  if (rebind) {
    SDL_SetRenderTarget(renderer_, nullptr);
    canvas_bound_ = false;
  }
  return image;
}

Rgba8 RenderContext::read_pixel(int x, int y) {
  const glm::ivec2 s = size();
  if (x < 0 || y < 0 || x >= s.x || y >= s.y) {
    return Rgba8::transparent();
  }
  renderer3d_->flush_3d();
  if (window_ == nullptr) {
    // SDL batches draw calls, so they must be flushed before the surface memory is read directly.
    SDL_RenderFlush(renderer_);
    // Rows are stepped by pitch, in bytes, because a surface may pad them beyond the width.
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    // Alpha is in the top byte: 0xFF285AE6 unpacks to r 40, g 90, b 230, a 255.
    const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(row)[x];
    return {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
            static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)};
  }
  const bool rebind = !canvas_bound_;
  if (rebind) {
    bind_canvas();
  }
  // Starts at zero, so a failed read comes back as transparent black.
  std::uint8_t rgba[4] = {0, 0, 0, 0};
  const SDL_Rect rect{x, y, 1, 1};
  SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGBA32, rgba, 4);
  if (rebind) {
    SDL_SetRenderTarget(renderer_, nullptr);
    canvas_bound_ = false;
  }
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// A failure is logged whether or not the caller passes error, which may be null.
bool RenderContext::save_png(const std::string& path, std::string* error) {
  std::string message;
  if (read_pixels().save_png(path, &message)) {
    return true;
  }
  log_->error("render: {}", message);
  if (error != nullptr) {
    *error = message;
  }
  return false;
}

}  // namespace qb::platform
