/*
 * Turns strings into cached textures and places them in boxes. draw() picks a size through
 * fitted_size(), which probes measure(), then takes the block from render() and copies it to the
 * renderer. measure() and render() use the same line breaking, line skip and height formula, so a
 * size that was found to fit is drawn with the same extent. Fonts, blocks, measurements and fits
 * sit in separate LRU caches. create() has to come first, as it starts SDL_ttf and loads the bytes
 * that open fonts read from.
 */
#include "platform/render/TextRenderer.h"

#include "platform/render/RgbaImage.h"
#include "platform/ui/LineBreak.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace qb::platform {
namespace {

constexpr int kMinSize = 1;
constexpr int kMaxSize = 512;
// Counts open fonts, one for each size and weight pair. A shrink-to-fit search may open several
// sizes for one text.
constexpr std::size_t kFontCacheEntries = 48;

// Leaves the alpha out, so the value serves both as a cache key that ignores fades and as a fully
// transparent ARGB8888 fill. {250, 230, 120, 255} gives 0xFAE678.
std::uint32_t rgb_of(Rgba8 c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

// An empty file counts as a failure, like one that cannot be opened.
bool read_file(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}

// Line spacing travels in cache keys as a whole percentage.
int spacing_percent(float spacing) {
  // Rounding to whole percents lets nearly equal spacings share a cache entry: 1.254 gives 125.
  // The clamp bounds the result to 50..400, which fits the nine bits the packed keys leave for it.
  return static_cast<int>(std::lround(std::clamp(spacing, 0.5f, 4.0f) * 100.0f));
}

// With start 100, room 400 and used 100, the modes give 100, 250 and 400. When used exceeds room
// the offset turns negative, so centred text overflows evenly on both sides.
float aligned(float start, float room, float used, int mode) {
  // mode: 0 = start, 1 = centre, 2 = end.
  return start + (room - used) * 0.5f * static_cast<float>(mode);
}

}  // namespace

// Takes a view so that a stored TextKey and a TextKeyView with equal contents hash alike; lookups
// depend on that to find entries without building a string. The shifts of h make the order of the
// parameters matter.
std::size_t TextRenderer::KeyHash::hash(std::string_view text, const std::array<std::int32_t, 4>& params) {
  std::size_t h = std::hash<std::string_view>{}(text);
  for (std::int32_t p : params) {
    h ^= std::hash<std::int32_t>{}(p) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  }
  return h;
}

TextRenderer::FontHandle& TextRenderer::FontHandle::operator=(FontHandle&& o) noexcept {
  // Without this check a self-assignment would close the font and leave the handle empty.
  if (this != &o) {
    if (font != nullptr) {
      TTF_CloseFont(font);
    }
    font = o.font;
    o.font = nullptr;
  }
  return *this;
}

// A moved-from handle holds null, so each font is closed once.
TextRenderer::FontHandle::~FontHandle() {
  if (font != nullptr) {
    TTF_CloseFont(font);
  }
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::size_t cache_entries, spdlog::logger& log)
    : renderer_(renderer),
      log_(log),
      fonts_(kFontCacheEntries),
      blocks_(std::max<std::size_t>(cache_entries, 1)),
      measures_(std::max<std::size_t>(cache_entries, 1)),
      fits_(std::max<std::size_t>(cache_entries, 1)) {}

// Members are destroyed after this body has run, which would be too late for the fonts, so the
// caches are emptied by hand. TTF_Quit() runs only to match a TTF_Init() that succeeded.
TextRenderer::~TextRenderer() {
  // Fonts must close before SDL_ttf shuts down.
  fonts_.clear();
  blocks_.clear();
  if (ttf_initialised_) {
    TTF_Quit();
  }
}

std::unique_ptr<TextRenderer> TextRenderer::create(SDL_Renderer* renderer, const FontFiles& files,
                                                   std::size_t cache_entries, spdlog::logger& log,
                                                   std::string& error) {
  // The constructor is private, which rules out std::make_unique. On the early returns below, the
  // destructor undoes whatever has been started so far.
  std::unique_ptr<TextRenderer> text(new TextRenderer(renderer, cache_entries, log));
  if (TTF_Init() != 0) {
    error = std::string("SDL_ttf cannot start: ") + TTF_GetError();
    return nullptr;
  }
  text->ttf_initialised_ = true;
  // Indexed by the FontWeight value, as font_data_ is: Regular is 0, Bold is 1.
  const std::string* paths[2] = {&files.regular, &files.bold};
  for (int i = 0; i < 2; ++i) {
    if (!read_file(*paths[i], text->font_data_[i])) {
      error = "cannot read font file '" + *paths[i] + "'";
      return nullptr;
    }
  }
  // Opening both weights once makes a bad font file fail here rather than at the first draw. The
  // two fonts stay in the cache.
  for (FontWeight w : {FontWeight::Regular, FontWeight::Bold}) {
    if (text->font(16, w) == nullptr) {
      error = "not a usable TrueType font: '" + *paths[static_cast<int>(w)] + "': " + TTF_GetError();
      return nullptr;
    }
  }
  return text;
}

// The returned pointer belongs to fonts_ and is valid until its entry is evicted or cleared, so
// callers fetch it anew for each operation and don't store it. Null when the font cannot be
// opened; failures are not cached.
TTF_Font* TextRenderer::font(int size, FontWeight weight) {
  size = std::clamp(size, kMinSize, kMaxSize);
  const FontKey key{size, weight};
  if (FontHandle* hit = fonts_.find(key)) {
    return hit->font;
  }
  const auto& data = font_data_[static_cast<int>(weight)];
  // SDL reads from this memory without copying it, so font_data_ must stay unchanged for as long
  // as a font is open.
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  // The 1 hands the stream over to SDL_ttf, which closes it together with the font.
  TTF_Font* f = rw != nullptr ? TTF_OpenFontRW(rw, 1, size) : nullptr;
  if (f == nullptr) {
    log_.error("render: cannot open font at size {}: {}", size, TTF_GetError());
    return nullptr;
  }
  return fonts_.insert(key, FontHandle(f)).font;
}

int TextRenderer::text_width(TTF_Font* f, std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  // SDL_ttf needs a terminated string, and a view into the middle of a text has no terminator.
  // Reusing the member avoids an allocation for most calls.
  scratch_.assign(text);
  int w = 0;
  TTF_SizeUTF8(f, scratch_.c_str(), &w, nullptr);
  return w;
}

int TextRenderer::line_height(int size, FontWeight weight) {
  TTF_Font* f = font(size, weight);
  return f != nullptr ? TTF_FontLineSkip(f) : size;
}

// Adding 50 rounds to the nearest unit: a skip of 37 at 150 percent is (5550 + 50) / 100 = 56. The
// minimum of 1 keeps lines moving down.
int TextRenderer::line_skip(TTF_Font* f, int spacing_percent) {
  return std::max((TTF_FontLineSkip(f) * spacing_percent + 50) / 100, 1);
}

glm::vec2 TextRenderer::measure(std::string_view text, int size, FontWeight weight, float wrap_width,
                                float line_spacing) {
  if (text.empty()) {
    return {0.0f, 0.0f};
  }
  // Rounds down so that lines never get more room than was asked for: 200.9 wraps at 200. Anything
  // below 1 becomes 0, which turns wrapping off.
  const int wrap = std::max(static_cast<int>(std::floor(wrap_width)), 0);
  const int spacing = spacing_percent(line_spacing);
  const TextKeyView view{text, {size, wrap, static_cast<std::int32_t>(weight), spacing}};
  if (glm::vec2* hit = measures_.find(view)) {
    return *hit;
  }
  TTF_Font* f = font(size, weight);
  if (f == nullptr) {
    return {0.0f, 0.0f};
  }
  const auto lines = layout_lines(text, static_cast<float>(wrap),
                                  [&](std::string_view s) { return static_cast<float>(text_width(f, s)); });
  int widest = 0;
  for (const TextLayoutLine& line : lines) {
    widest = std::max(widest, static_cast<int>(line.width));
  }
  // The last line takes its full font height instead of a skip. Three lines with a skip of 40 and
  // a height of 38 give 2 * 40 + 38 = 118. render() must use the same formula.
  const int height = static_cast<int>(lines.size() - 1) * line_skip(f, spacing) + TTF_FontHeight(f);
  const glm::vec2 result{static_cast<float>(widest), static_cast<float>(height)};
  measures_.insert(TextKey{std::string(text), view.params}, result);
  return result;
}

int TextRenderer::fitted_size(std::string_view text, const Rect& box, const TextDrawStyle& style) {
  const int max_size = std::clamp(style.size, kMinSize, kMaxSize);
  if (!style.shrink_to_fit || text.empty()) {
    return max_size;
  }
  // Bounding the minimum by max_size keeps the search range valid: min_size 10 with size 8
  // searches just 8.
  const int min_size = std::clamp(style.min_size, kMinSize, max_size);
  const int box_w = static_cast<int>(std::floor(box.w));
  const int box_h = static_cast<int>(std::floor(box.h));
  // Six settings share four integers. The first holds the size in the low bits (512 at most), the
  // weight from bit 16, the wrap flag at bit 20 and the spacing from bit 21; 400 << 21 still fits
  // in a positive int32.
  const TextKeyView view{text,
                         {max_size | (static_cast<int>(style.weight) << 16) | (style.wrap ? 1 << 20 : 0) |
                              (spacing_percent(style.line_spacing) << 21),
                          min_size, box_w, box_h}};
  if (int* hit = fits_.find(view)) {
    return *hit;
  }
  auto fits = [&](int s) {
    const glm::vec2 m =
        measure(text, s, style.weight, style.wrap ? static_cast<float>(box_w) : 0.0f, style.line_spacing);
    return m.x <= static_cast<float>(box_w) && m.y <= static_cast<float>(box_h);
  };
  // The largest fitting size; the minimum when even that overflows.
  int lo = min_size;
  int hi = max_size;
  // Tries the full size first, so text that already fits costs one measurement.
  if (fits(hi)) {
    lo = hi;
  } else {
    while (lo < hi) {
      // Rounds up so the range shrinks on each pass. With lo 20 and hi 21, rounding down would
      // give 20 and, if that fits, loop forever.
      const int mid = (lo + hi + 1) / 2;
      if (fits(mid)) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
  }
  fits_.insert(TextKey{std::string(text), view.params}, lo);
  return lo;
}

TexturePtr TextRenderer::render(std::string_view text, int size, FontWeight weight, Rgba8 color,
                                float wrap_width, TextHAlign align, float line_spacing, bool keep_pixels) {
  if (text.empty()) {
    return nullptr;
  }
  size = std::clamp(size, kMinSize, kMaxSize);
  const int wrap = std::max(static_cast<int>(std::floor(wrap_width)), 0);
  // The colour goes in without its alpha, so fades share one texture. The last integer holds the
  // alignment in the low bits, the weight from bit 8, the spacing from bit 16 and the keep_pixels
  // flag at bit 30, clear of each other.
  const TextKeyView view{
      text,
      {size, wrap, static_cast<std::int32_t>(rgb_of(color)),
       (static_cast<int>(weight) << 8) | static_cast<int>(align) | (spacing_percent(line_spacing) << 16) |
           (keep_pixels ? 1 << 30 : 0)}};
  if (TexturePtr* hit = blocks_.find(view)) {
    return *hit;
  }
  TTF_Font* f = font(size, weight);
  if (f == nullptr) {
    return nullptr;
  }
  const auto lines = layout_lines(text, static_cast<float>(wrap),
                                  [&](std::string_view s) { return static_cast<float>(text_width(f, s)); });
  int widest = 0;
  for (const TextLayoutLine& line : lines) {
    widest = std::max(widest, static_cast<int>(line.width));
  }
  const int skip = line_skip(f, spacing_percent(line_spacing));
  const int height = static_cast<int>(lines.size() - 1) * skip + TTF_FontHeight(f);
  TexturePtr result;
  if (widest > 0 && height > 0) {
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, widest, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (block != nullptr) {
      // Transparent texels carry the text colour so that filtered (scaled, 3D) text has no dark fringe.
      SDL_FillRect(block, nullptr, rgb_of(color));
      const SDL_Color fg{color.r, color.g, color.b, 255};
      int y = 0;
      for (const TextLayoutLine& line : lines) {
        // An empty line has nothing to render but still advances y below.
        if (!line.text.empty()) {
          scratch_.assign(line.text);
          if (SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, scratch_.c_str(), fg)) {
            // Blended, so lines packed closer than the font's spacing keep each other's ink.
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
            // Lines are aligned within the widest line, not within the wrap width; draw() then
            // aligns the whole block in its box.
            const int mode = static_cast<int>(align);
            SDL_Rect dst{static_cast<int>(
                             aligned(0.0f, static_cast<float>(widest), static_cast<float>(glyphs->w), mode)),
                         y, glyphs->w, glyphs->h};
            SDL_BlitSurface(glyphs, nullptr, block, &dst);
            SDL_FreeSurface(glyphs);
          }
        }
        y += skip;
      }
      // Only one of the two paths below makes a texture: with keep_pixels, Texture::from_image()
      // does it from an RGBA copy of the block.
      SDL_Texture* tex = keep_pixels ? nullptr
                                     : SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                         SDL_TEXTUREACCESS_STATIC, widest, height);
      if (keep_pixels) {
        RgbaImage image(widest, height);
        SDL_ConvertPixels(widest, height, SDL_PIXELFORMAT_ARGB8888, block->pixels, block->pitch,
                          SDL_PIXELFORMAT_RGBA32, image.data(), widest * 4);
        std::string error;
        Texture kept = Texture::from_image(renderer_, image, &error, true);
        if (kept) {
          result = std::make_shared<const Texture>(std::move(kept));
        } else {
          log_.error("render: cannot create a text texture: {}", error);
        }
      } else if (tex != nullptr) {
        // Block and texture are both ARGB8888, so the pixels go over without conversion.
        SDL_UpdateTexture(tex, nullptr, block->pixels, block->pitch);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        result = std::make_shared<const Texture>(tex, widest, height);
      } else {
        log_.error("render: cannot create a text texture: {}", SDL_GetError());
      }
      SDL_FreeSurface(block);
    }
  }
  // A block of zero width is stored as null, so asking again returns at the lookup above.
  blocks_.insert(TextKey{std::string(text), view.params}, result);
  return result;
}

Rect TextRenderer::draw(std::string_view text, const Rect& box, const TextDrawStyle& style) {
  if (text.empty() || style.color.a == 0) {
    return {box.x, box.y, 0.0f, 0.0f};
  }
  const int size = fitted_size(text, box, style);
  // At least 1, because 0 would mean no wrapping at all in render().
  const float wrap = style.wrap ? std::max(std::floor(box.w), 1.0f) : 0.0f;
  const TexturePtr tex = render(text, size, style.weight, style.color, wrap, style.align, style.line_spacing);
  if (!tex) {
    return {box.x, box.y, 0.0f, 0.0f};
  }
  const float w = static_cast<float>(tex->width());
  const float h = static_cast<float>(tex->height());
  // Whole-unit positions keep glyphs crisp (one texel per canvas pixel).
  const float x = std::round(aligned(box.x, box.w, w, static_cast<int>(style.align)));
  const float y = std::round(aligned(box.y, box.h, h, static_cast<int>(style.valign)));
  // The texture is shared through the cache, so both modulations are set for each draw instead of
  // relying on what the last user left. The alpha is applied here because render() bakes in opaque
  // colour.
  SDL_SetTextureColorMod(tex->sdl(), 255, 255, 255);
  SDL_SetTextureAlphaMod(tex->sdl(), style.color.a);
  const SDL_Rect dst{static_cast<int>(x), static_cast<int>(y), tex->width(), tex->height()};
  SDL_RenderCopy(renderer_, tex->sdl(), nullptr, &dst);
  return {x, y, w, h};
}

// Keeps the fonts open. Textures that callers still hold live on through their shared pointers.
void TextRenderer::clear_cache() {
  blocks_.clear();
  measures_.clear();
  fits_.clear();
}

}  // namespace qb::platform
