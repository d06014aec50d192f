#pragma once

#include "platform/render/FontLocator.h"
#include "platform/render/LruCache.h"
#include "platform/ui/Rect.h"
#include "platform/render/Rgba8.h"
#include "platform/render/Texture.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Renderer;
typedef struct _TTF_Font TTF_Font;

namespace spdlog {
class logger;
}

namespace qb::platform {

enum class FontWeight : std::uint8_t { Regular, Bold };
enum class TextHAlign : std::uint8_t { Left, Center, Right };
enum class TextVAlign : std::uint8_t { Top, Middle, Bottom };

struct TextDrawStyle {
  int size = 32;  // font size in reference units (pixel em height), >= 1
  FontWeight weight = FontWeight::Regular;
  Rgba8 color = Rgba8::white();            // alpha fades the whole text
  TextHAlign align = TextHAlign::Center;   // lines within the box, and each line within the block
  TextVAlign valign = TextVAlign::Middle;  // the block within the box
  bool wrap = true;                        // break lines at spaces to fit the box width
  bool shrink_to_fit = false;              // use the largest size in [min_size, size] that fits the box
  int min_size = 10;                       // smallest size shrink_to_fit may pick, reference units
  float line_spacing = 1.0f;               // baseline distance as a multiple of the font's, 0.5..4
};

// Text drawing with SDL_ttf: anti-aliased ("blended") glyphs, "\n" line breaks, word wrap,
// alignment in a box, and best-fit sizing. Rendered blocks are cached as textures (LRU,
// keyed by text, size, weight, colour, wrap width and alignment), so redrawing unchanged text
// every frame only copies a texture. Sizes and positions are in reference units.
class TextRenderer {
 public:
  // Null with `error` set when a font file cannot be read or SDL_ttf cannot start.
  static std::unique_ptr<TextRenderer> create(SDL_Renderer* renderer, const FontFiles& fonts,
                                              std::size_t cache_entries, spdlog::logger& log,
                                              std::string& error);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Draws the text inside `box` and returns the rectangle the text block covers (it may
  // overflow the box when the text cannot fit). Empty text draws nothing.
  Rect draw(std::string_view text, const Rect& box, const TextDrawStyle& style);

  // The block size (widest line, line count x line height) when wrapped to wrap_width
  // (0 = only explicit line breaks).
  glm::vec2 measure(std::string_view text, int size, FontWeight weight = FontWeight::Regular,
                    float wrap_width = 0.0f, float line_spacing = 1.0f);
  // The font size draw() will use for this text, box and style.
  int fitted_size(std::string_view text, const Rect& box, const TextDrawStyle& style);
  // Distance between baselines of consecutive lines.
  int line_height(int size, FontWeight weight = FontWeight::Regular);

  // The text block as a texture (cached; shared so it can outlive a cache eviction, e.g.
  // while queued for 3D). Texels are opaque colour with glyph coverage in alpha. Null for
  // empty text.
  // keep_pixels: the texture also keeps its pixels (Texture::pixels), as text drawn in 3D needs.
  TexturePtr render(std::string_view text, int size, FontWeight weight, Rgba8 color, float wrap_width = 0.0f,
                    TextHAlign align = TextHAlign::Center, float line_spacing = 1.0f, bool keep_pixels = false);

  std::size_t cached_textures() const { return blocks_.size(); }
  void clear_cache();

 private:
  // A text plus four integers that pin down what was computed from it (size, weight, ...).
  struct TextKey {
    std::string text;
    std::array<std::int32_t, 4> params;
  };
  struct TextKeyView {
    std::string_view text;
    std::array<std::int32_t, 4> params;
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(const TextKey& k) const { return hash(k.text, k.params); }
    std::size_t operator()(const TextKeyView& k) const { return hash(k.text, k.params); }
    static std::size_t hash(std::string_view text, const std::array<std::int32_t, 4>& params);
  };
  struct KeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return a.params == b.params && std::string_view(a.text) == std::string_view(b.text);
    }
  };
  struct FontKey {
    int size;
    FontWeight weight;
    bool operator==(const FontKey&) const = default;
  };
  struct FontKeyHash {
    std::size_t operator()(const FontKey& k) const {
      return std::size_t(k.size) * 2u + std::size_t(k.weight);
    }
  };
  struct FontHandle {
    TTF_Font* font = nullptr;
    FontHandle() = default;
    explicit FontHandle(TTF_Font* f) : font(f) {}
    FontHandle(FontHandle&& o) noexcept : font(o.font) { o.font = nullptr; }
    FontHandle& operator=(FontHandle&& o) noexcept;
    ~FontHandle();
  };

  TextRenderer(SDL_Renderer* renderer, std::size_t cache_entries, spdlog::logger& log);
  TTF_Font* font(int size, FontWeight weight);
  int text_width(TTF_Font* font, std::string_view text);
  static int line_skip(TTF_Font* font, int spacing_percent);

  SDL_Renderer* renderer_;
  spdlog::logger& log_;
  bool ttf_initialised_ = false;
  std::vector<unsigned char> font_data_[2];  // file bytes per weight; fonts read from memory
  LruCache<FontKey, FontHandle, FontKeyHash, std::equal_to<FontKey>> fonts_;
  LruCache<TextKey, TexturePtr, KeyHash, KeyEqual> blocks_;
  LruCache<TextKey, glm::vec2, KeyHash, KeyEqual> measures_;
  LruCache<TextKey, int, KeyHash, KeyEqual> fits_;
  std::string scratch_;  // NUL-terminated copy of a run for SDL_ttf
};

}  // namespace qb::platform
