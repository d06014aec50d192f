/*
 * Lays out text in a box. lay_out_at makes one pass at a given size: it breaks the text, measures
 * the lines, notes whether the block fits and then aligns it. layout_text runs that pass at the
 * fixed size, or as a binary search over whole sizes with best_fit. When the text does not fit and
 * ellipsis is set, shown_text shortens it for a final pass.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Utf8.h"
#include "platform/ui/LineBreak.h"
#include "platform/ui/Text.h"

namespace qb::platform {
namespace {

constexpr float kFitSlack = 0.01f;  // reference units of rounding a fit forgives

bool is_wide(std::string_view s, size_t i, size_t n) {
  // Sequences of 3+ bytes from U+1100 up hold the wide scripts and the emoji.
  if (n < 3) return false;
  const auto b0 = static_cast<unsigned char>(s[i]);
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  // U+1100 is encoded as E1 84 80, hence the test of the second byte when the first is 0xE1.
  return n == 4 || b0 > 0xE1 || (b0 == 0xE1 && b1 >= 0x84);
}

// Empty pieces are kept and an empty string gives one, so there is at least one line.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(sep, start);
    out.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// `content` is what is shown: the text, or its shortened form.
TextLayout lay_out_at(const Text& t, const Rect& box, const TextMeasure& measure, float size,
                      std::string_view content) {
  TextLayout out;
  out.font_size = size;
  out.line_height = size * kLineHeight * t.line_spacing;
  std::vector<std::string> lines;
  // Ellipsis turns wrapping off, though "\n" still splits. The slack also keeps the width above
  // zero for an empty box, because layout_lines takes zero as "do not wrap".
  if (t.wrap && !t.ellipsis) {
    // A little slack, so a line measured a rounding error wider than the box still fits.
    for (const TextLayoutLine& line : layout_lines(content, std::max(box.w, 0.0f) + kFitSlack,
                                                   [&](std::string_view s) { return measure(s, size, t.bold); })) {
      lines.emplace_back(line.text);
    }
  } else {
    lines = split(content, '\n');
  }
  float widest = 0.0f;
  for (std::string& l : lines) {
    const float lw = measure(l, size, t.bold);
    widest = std::max(widest, lw);
    out.lines.push_back({std::move(l), Vec2{0.0f}, lw});
  }
  out.size = {widest, out.line_height * static_cast<float>(out.lines.size())};
  // Width is tested even for wrapped text, as a single character can be wider than the box.
  out.fits = out.size.x <= box.w + kFitSlack && out.size.y <= box.h + kFitSlack;

  float y = box.y;
  // A block taller than the box sticks out equally at both ends: height 60 in a box of 40 starts
  // 10 above it.
  if (t.v_align == VAlign::Middle) y = box.y + (box.h - out.size.y) * 0.5f;
  if (t.v_align == VAlign::Bottom) y = box.bottom() - out.size.y;
  for (TextLine& l : out.lines) {
    float x = box.x;
    if (t.h_align == HAlign::Center) x = box.x + (box.w - l.width) * 0.5f;
    if (t.h_align == HAlign::Right) x = box.right() - l.width;
    l.position = {x, y};
    y += out.line_height;
  }
  return out;
}

}  // namespace

float estimate_text_width(std::string_view s, float font_size, bool bold) {
  float ems = 0.0f;
  for (size_t i = 0; i < s.size();) {
    size_t n = utf8::sequence_length(s, i);
    // A length of 0 is stepped over as one byte, or the loop would never advance.
    if (n == 0) n = 1;
    ems += is_wide(s, i, n) ? 1.0f : (bold ? 0.58f : 0.55f);
    i += n;
  }
  return ems * font_size;
}

std::string shown_text(const Text& t, const Rect& box, const TextMeasure& measure) {
  if (!t.ellipsis || t.text.empty()) return t.text;
  // With best_fit the cut is made for the smallest size allowed, rounded as layout_text rounds its
  // lower bound, so text is not cut while shrinking would do.
  const float size = t.best_fit ? std::max(1.0f, std::ceil(t.min_size)) : t.font_size;
  if (measure(t.text, size, t.bold) <= box.w + kFitSlack) return t.text;
  static constexpr std::string_view kDots = "\u2026";
  // Code point boundaries, then the longest start that fits with the dots.
  std::vector<size_t> ends;
  for (size_t i = 0; i < t.text.size();) {
    size_t n = utf8::sequence_length(t.text, i);
    if (n == 0) n = 1;
    i += n;
    // ends[k - 1] is the byte length of the first k code points: "é!" gives 2 and 3.
    ends.push_back(i);
  }
  size_t lo = 0, hi = ends.size();  // the answer keeps `lo` code points
  while (lo < hi) {
    // Rounds up so that lo = mid makes progress; with lo 2 and hi 3, rounding down would pick 2
    // again forever.
    const size_t mid = (lo + hi + 1) / 2;
    std::string candidate = t.text.substr(0, ends[mid - 1]);
    while (!candidate.empty() && candidate.back() == ' ') candidate.pop_back();
    if (measure(candidate + std::string(kDots), size, t.bold) <= box.w + kFitSlack) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  // When not even one character fits beside the dots, the dots are returned alone, whatever their
  // width.
  std::string out = lo == 0 ? std::string() : t.text.substr(0, ends[lo - 1]);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out + std::string(kDots);
}

TextLayout layout_text(const Text& t, const Rect& box, const TextMeasure& measure) {
  if (!t.best_fit) {
    TextLayout whole = lay_out_at(t, box, measure, t.font_size, t.text);
    if (whole.fits || !t.ellipsis) return whole;
    return lay_out_at(t, box, measure, t.font_size, shown_text(t, box, measure));
  }
  // Largest whole size in [min, max] that fits; fitting shrinks monotonically with the size.
  int lo = static_cast<int>(std::ceil(std::max(1.0f, t.min_size)));
  // A max_size below min_size is raised to it. If hi still ends up under lo, as with 12.5 and 12.7
  // giving 13 and 12, the search is skipped and lo is used.
  int hi = static_cast<int>(std::floor(std::max(t.max_size, t.min_size)));
  // Trying the smallest size first establishes what the search relies on: lo is a size that fits.
  if (TextLayout smallest = lay_out_at(t, box, measure, static_cast<float>(lo), t.text); !smallest.fits) {
    if (!t.ellipsis) return smallest;
    return lay_out_at(t, box, measure, static_cast<float>(lo), shown_text(t, box, measure));
  }
  while (lo < hi) {
    // From 12 to 96 the first try is 12 + 85 / 2 = 54, and at most seven passes settle the size.
    const int mid = lo + (hi - lo + 1) / 2;
    if (lay_out_at(t, box, measure, static_cast<float>(mid), t.text).fits) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  // The search keeps only the size, so the chosen layout is made once more.
  return lay_out_at(t, box, measure, static_cast<float>(lo), t.text);
}

}  // namespace qb::platform
