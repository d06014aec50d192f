#pragma once

#include "platform/render/Letterbox.h"
#include "platform/ui/Rect.h"
#include "platform/render/Rgba8.h"
#include "platform/render/RgbaImage.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace spdlog {
class logger;
}

namespace qb::platform {

class Painter2D;
class Renderer3D;
class TextRenderer;
class TextureLibrary;

// Portrait is 720 x 1280 reference units, landscape 1280 x 720.
enum class CanvasOrientation { Portrait, Landscape };

glm::ivec2 canvas_size(CanvasOrientation orientation);

struct RenderContextParams {
  bool windowed = false;  // true: a desktop window; false: headless (no display needed)
  CanvasOrientation orientation = CanvasOrientation::Portrait;
  int window_long_side = 960;            // initial window size in screen points along the long side
                                         // (9:16 aspect); capped to the display's usable area
  bool vsync = true;                     // windowed only: present in step with the display
  bool software_renderer = false;        // windowed only: skip the accelerated renderer
  std::string title = "Quillbox";        // window title
  std::string font_regular;              // TrueType file; empty = DejaVu Sans through fontconfig
  std::string font_bold;                 // TrueType file; empty = DejaVu Sans Bold through fontconfig
  std::size_t text_cache_entries = 512;  // rendered text blocks kept (LRU)
  std::size_t shape_cache_entries = 256;
  std::shared_ptr<spdlog::logger> logger;  // where problems are reported; null = spdlog's default logger  //
                                           // generated shape textures kept by the painter (LRU)
};

// The drawing surface: either an SDL window whose renderer draws into an offscreen canvas of the
// reference size (then scaled to fit the window with letterbox bars), or a headless SDL software
// renderer drawing into a memory surface. Both draw identical frames.
//
// Coordinates everywhere are reference units on the logical canvas: origin top-left, x right,
// y down, one unit = one canvas pixel, 720 x 1280 in portrait and 1280 x 720 in landscape.
//
// Frame flow: begin_frame(clear) -> draw through painter(), text(), renderer3d() -> optionally
// read_pixel()/read_pixels()/save_png() -> end_frame() (presents in a window, no-op headless).
class RenderContext {
 public:
  // Creates a window context or a headless one. Returns null and sets `error` when the window
  // cannot be opened (no display, no renderer) or the fonts are missing; callers then usually
  // retry headless.
  static std::unique_ptr<RenderContext> create(const RenderContextParams& params, std::string& error);
  ~RenderContext();
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  bool windowed() const { return window_ != nullptr; }
  CanvasOrientation orientation() const { return orientation_; }
  // Switches the canvas between portrait and landscape (and turns a window that is neither
  // maximised nor fullscreen). Takes effect from the next begin_frame().
  void set_orientation(CanvasOrientation orientation);
  // The logical canvas size in reference units.
  glm::ivec2 size() const { return canvas_size(orientation_); }
  Rect bounds() const;

  // The window's size in screen points (the units of SDL mouse events); headless: size().
  glm::ivec2 window_size() const;
  // Mapping from window points to reference units (identity when headless).
  Letterbox window_letterbox() const;

  void begin_frame(Rgba8 clear = Rgba8::black());
  // Draws any queued 3D triangles, then presents the canvas (window) letterboxed.
  void end_frame();

  // Canvas contents at reference coordinates; out of range reads transparent black.
  Rgba8 read_pixel(int x, int y);
  // The whole canvas, size() texels.
  RgbaImage read_pixels();
  // Writes the canvas as a PNG; false (and `error` filled when given) on failure.
  bool save_png(const std::string& path, std::string* error = nullptr);

  // Restricts drawing to the rectangle intersected with the current clip; pop to undo.
  void push_clip(const Rect& rect);
  void pop_clip();
  std::size_t clip_depth() const { return clips_.size(); }

  spdlog::logger& log() const { return *log_; }
  Painter2D& painter() { return *painter_; }
  TextRenderer& text() { return *text_; }
  TextureLibrary& textures() { return *textures_; }
  Renderer3D& renderer3d() { return *renderer3d_; }

  // The raw SDL handles, for code that needs SDL directly (e.g. the event pump).
  SDL_Renderer* sdl_renderer() const { return renderer_; }
  SDL_Window* sdl_window() const { return window_; }

 private:
  RenderContext() = default;
  bool init_window(const RenderContextParams& params, std::string& error);
  bool init_headless(std::string& error);
  bool init_services(const RenderContextParams& params, std::string& error);
  bool make_canvas_texture(std::string& error);
  void bind_canvas();
  void apply_clip();

  CanvasOrientation orientation_ = CanvasOrientation::Portrait;
  bool video_initialised_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // headless target, large enough for either orientation
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* canvas_ = nullptr;  // windowed: the reference-size offscreen canvas
  bool canvas_bound_ = false;
  std::vector<Rect> clips_;
  std::shared_ptr<spdlog::logger> log_;

  std::unique_ptr<TextureLibrary> textures_;
  std::unique_ptr<Painter2D> painter_;
  std::unique_ptr<TextRenderer> text_;
  std::unique_ptr<Renderer3D> renderer3d_;
};

}  // namespace qb::platform
