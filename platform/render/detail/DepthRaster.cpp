/*
 * Fills triangles in software into a 32-bit ARGB buffer, with a float depth buffer in which larger
 * is nearer and 0 is empty. begin sets the target, clip and clean depth that the drawing calls
 * rely on, so it comes first. fill and textured hand their triangle to scan, which works out the
 * value planes and calls back with one pixel span per row; the callback does the depth test and
 * writes. Opaque pixels store depth and translucent ones only test it, so opaque surfaces belong
 * before translucent ones, or a later one behind would overwrite the blend.
 */
#include "platform/render/detail/DepthRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/RgbaImage.h"

namespace qb::platform::detail {
namespace {

// Blended pixels pass where they are this close behind what is drawn (relative to its depth),
// so a translucent decal lying on a face (a halo on a block) is not lost to rounding.
constexpr float kBlendSlack = 1e-5f;

// Channels must already lie in 0..255; nothing is masked, so a larger value would spill into its
// neighbour.
constexpr std::uint32_t argb(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Straight-alpha "over": the colour (r, g, b) at alpha a (1..254) onto the pixel.
inline void blend_onto(std::uint32_t& pixel, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                       std::uint32_t a) {
  const std::uint32_t d = pixel;
  const std::uint32_t da = d >> 24;
  const std::uint32_t dr = (d >> 16) & 0xffu;
  const std::uint32_t dg = (d >> 8) & 0xffu;
  const std::uint32_t db = d & 0xffu;
  const std::uint32_t keep = 255u - a;
  // An opaque pixel stays opaque, so one division is enough; adding 127 rounds to nearest. 200 at
  // alpha 128 over 100 gives (25600 + 12700 + 127) / 255 = 150.
  if (da == 255u) {
    pixel = argb((r * a + dr * keep + 127u) / 255u, (g * a + dg * keep + 127u) / 255u,
                 (b * a + db * keep + 127u) / 255u, 255u);
    return;
  }
  // Over a translucent pixel (a 3D layer drawn on its own): weigh each side by its alpha.
  const std::uint32_t src_w = a * 255u;
  const std::uint32_t dst_w = da * keep;
  const std::uint32_t total = src_w + dst_w;
  const std::uint32_t out_a = (total + 127u) / 255u;
  pixel = argb((r * src_w + dr * dst_w + total / 2u) / total, (g * src_w + dg * dst_w + total / 2u) / total,
               (b * src_w + db * dst_w + total / 2u) / total, out_a);
}

// value = base + dx * (x - x0) + dy * (y - y0) over the triangle's plane.
struct Plane {
  float base = 0.0f;
  float dx = 0.0f;
  float dy = 0.0f;
  float at(float x, float y, float x0, float y0) const { return base + dx * (x - x0) + dy * (y - y0); }
};

}  // namespace

// Empty boxes are handled apart because min and max with their corners could stretch the union
// over pixels neither box covers.
void PixelBox::include(const PixelBox& o) {
  if (o.empty()) {
    return;
  }
  if (empty()) {
    *this = o;
    return;
  }
  x0 = std::min(x0, o.x0);
  y0 = std::min(y0, o.y0);
  x1 = std::max(x1, o.x1);
  y1 = std::max(y1, o.y1);
}

// Boxes that do not meet would give crossed corners; they are turned into the default box instead.
PixelBox PixelBox::intersect(const PixelBox& o) const {
  PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  if (r.empty()) {
    return {};
  }
  return r;
}

// Per-triangle values that scan fills in before its first callback. uq and vq hold u and v
// multiplied by q, since those products, unlike u and v, change linearly across the screen. top
// points into the caller's vertices, so a Setup must not outlive the call.
struct DepthRaster::Setup {
  const RasterVertex* top = nullptr;
  Plane near;
  Plane q;
  Plane uq;
  Plane vq;
  bool textured = false;
};

// pitch counts elements, not bytes, and serves pixels and depth alike. The pixel buffer is
// borrowed and must stay valid for the draws that follow.
void DepthRaster::begin(std::uint32_t* pixels, int pitch, int width, int height, const PixelBox& clip) {
  const std::size_t needed = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height);
  // A new pitch moves every row, so the old dirty box no longer matches the cells and the whole
  // buffer is reset.
  if (depth_.size() < needed || pitch != pitch_) {
    depth_.assign(needed, 0.0f);
    dirty_depth_ = {};
  } else if (!dirty_depth_.empty()) {
    // Only the box written since the last clear is wiped: 5000 cells for a box of 100 by 50,
    // however large the target.
    const std::size_t span = static_cast<std::size_t>(dirty_depth_.x1 - dirty_depth_.x0);
    for (int y = dirty_depth_.y0; y < dirty_depth_.y1; ++y) {
      float* row = depth_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) +
                   static_cast<std::size_t>(dirty_depth_.x0);
      std::memset(row, 0, span * sizeof(float));
    }
    dirty_depth_ = {};
  }
  pixels_ = pixels;
  pitch_ = pitch;
  width_ = width;
  // Cutting the clip to the buffer here is what lets the pixel loops run without bounds checks.
  clip_ = clip.intersect({0, 0, width, height});
  touched_ = {};
}

// Calls span(row, x0, x1, xc, yc) for each row with covered pixels: x0 to x1 is half-open and (xc,
// yc) is the centre of the first pixel. Either winding is accepted.
template <typename Span>
void DepthRaster::scan(const RasterVertex (&v)[3], Setup& s, Span&& span) {
  const RasterVertex* p[3] = {&v[0], &v[1], &v[2]};
  // Top to bottom; on a tie, left first, so an edge is always walked from the same end.
  auto above = [](const RasterVertex* a, const RasterVertex* b) {
    return a->y < b->y || (a->y == b->y && a->x < b->x);
  };
  if (above(p[1], p[0])) std::swap(p[0], p[1]);
  if (above(p[2], p[1])) std::swap(p[1], p[2]);
  if (above(p[1], p[0])) std::swap(p[0], p[1]);
  const RasterVertex& t = *p[0];
  const RasterVertex& m = *p[1];
  const RasterVertex& b = *p[2];
  const float area = (m.x - t.x) * (b.y - t.y) - (b.x - t.x) * (m.y - t.y);
  // Written as a negated "greater than" so that NaN corners are dropped along with slivers.
  if (!(std::fabs(area) > 1e-8f)) {
    return;
  }
  const float inv_area = 1.0f / area;
  // Solves for the slopes through the three corner values. With corners (0,0), (4,0), (0,4) and
  // values 1, 3, 1 the area is 16, dx is 2 * 4 / 16 = 0.5 and dy is 0.
  auto plane = [&](float at, float am, float ab) {
    return Plane{at, ((am - at) * (b.y - t.y) - (ab - at) * (m.y - t.y)) * inv_area,
                 ((ab - at) * (m.x - t.x) - (am - at) * (b.x - t.x)) * inv_area};
  };
  s.top = &t;
  s.near = plane(t.near, m.near, b.near);
  if (s.textured) {
    s.q = plane(t.q, m.q, b.q);
    s.uq = plane(t.u * t.q, m.u * m.q, b.u * b.q);
    s.vq = plane(t.v * t.q, m.v * m.q, b.v * b.q);
  }
  // A row counts when its centre is at or below the top and strictly above the bottom. From y 1.2
  // to 3.5 that is rows 1 and 2; row 3, centred on 3.5, goes to the triangle below, so a shared
  // edge is not blended twice.
  const int row0 = std::max(clip_.y0, static_cast<int>(std::ceil(t.y - 0.5f)));
  const int row1 = std::min(clip_.y1, static_cast<int>(std::ceil(b.y - 0.5f)));
  if (row0 >= row1) {
    return;
  }
  // Each edge from its upper corner, the same arithmetic whichever triangle it belongs to.
  const float long_slope = (b.x - t.x) / (b.y - t.y);
  // A flat top or bottom gets slope 0 to avoid dividing by zero; no row centre falls in that half,
  // so the value goes unused.
  const float upper_slope = m.y > t.y ? (m.x - t.x) / (m.y - t.y) : 0.0f;
  const float lower_slope = b.y > m.y ? (b.x - m.x) / (b.y - m.y) : 0.0f;
  // Starts crossed over, so the first span sets both ends and a triangle without spans fails the
  // check after the loop.
  int span_x0 = clip_.x1;
  int span_x1 = clip_.x0;
  for (int row = row0; row < row1; ++row) {
    const float yc = static_cast<float>(row) + 0.5f;
    const float x_long = t.x + (yc - t.y) * long_slope;
    const float x_short = yc < m.y ? t.x + (yc - t.y) * upper_slope : m.x + (yc - m.y) * lower_slope;
    const float left = std::min(x_long, x_short);
    const float right = std::max(x_long, x_short);
    const int x0 = std::max(clip_.x0, static_cast<int>(std::ceil(left - 0.5f)));
    const int x1 = std::min(clip_.x1, static_cast<int>(std::ceil(right - 0.5f)));
    if (x0 >= x1) {
      continue;
    }
    span_x0 = std::min(span_x0, x0);
    span_x1 = std::max(span_x1, x1);
    span(row, x0, x1, static_cast<float>(x0) + 0.5f, yc);
  }
  if (span_x0 < span_x1) {
    touched_.include({span_x0, row0, span_x1, row1});
  }
}

void DepthRaster::fill(const RasterVertex (&v)[3], Rgba8 color) {
  Setup s;
  const std::size_t pitch = static_cast<std::size_t>(pitch_);
  if (color.a == 0) {
    return;
  }
  if (color.opaque()) {
    const std::uint32_t c = argb(color.r, color.g, color.b, 255u);
    scan(v, s, [&](int row, int x0, int x1, float xc, float yc) {
      const float dz = s.near.dx;
      float z = s.near.at(xc, yc, s.top->x, s.top->y);
      float* depth = depth_.data() + static_cast<std::size_t>(row) * pitch;
      std::uint32_t* out = pixels_ + static_cast<std::size_t>(row) * pitch;
      for (int x = x0; x < x1; ++x, z += dz) {
        // Strictly nearer wins, so at equal depth the first triangle drawn stays.
        if (z > depth[x]) {
          depth[x] = z;
          out[x] = c;
        }
      }
    });
    // touched_ gathers everything scanned since begin, so this box may be too wide but misses no
    // written cell.
    dirty_depth_.include(touched_);
    return;
  }
  scan(v, s, [&](int row, int x0, int x1, float xc, float yc) {
    const float dz = s.near.dx;
    float z = s.near.at(xc, yc, s.top->x, s.top->y);
    const float* depth = depth_.data() + static_cast<std::size_t>(row) * pitch;
    std::uint32_t* out = pixels_ + static_cast<std::size_t>(row) * pitch;
    for (int x = x0; x < x1; ++x, z += dz) {
      // Against a stored depth of 0.5 anything from about 0.499995 passes. Depth is left alone, so
      // translucent layers can stack.
      if (z >= depth[x] * (1.0f - kBlendSlack)) {
        blend_onto(out[x], color.r, color.g, color.b, color.a);
      }
    }
  });
}

void DepthRaster::textured(const RasterVertex (&v)[3], Rgba8 tint, const RgbaImage& image, bool repeat) {
  if (tint.a == 0 || image.empty()) {
    return;
  }
  Setup s;
  s.textured = true;
  const std::size_t pitch = static_cast<std::size_t>(pitch_);
  const int tw = image.width();
  const int th = image.height();
  const float ftw = static_cast<float>(tw);
  const float fth = static_cast<float>(th);
  const std::uint8_t* texels = image.data();
  // Gives a byte offset at four bytes per texel. Repeating takes u = -0.25 to 0.75; the min
  // catches the far edge, where u = 1 on a width of 64 would give column 64 instead of 63.
  auto texel_index = [&](float u, float vv) {
    float fu = repeat ? u - std::floor(u) : std::clamp(u, 0.0f, 1.0f);
    float fv = repeat ? vv - std::floor(vv) : std::clamp(vv, 0.0f, 1.0f);
    const int tx = std::min(tw - 1, std::max(0, static_cast<int>(fu * ftw)));
    // v runs up the picture; rows run down.
    const int ty = std::min(th - 1, std::max(0, static_cast<int>((1.0f - fv) * fth)));
    return (static_cast<std::size_t>(ty) * static_cast<std::size_t>(tw) + static_cast<std::size_t>(tx)) * 4;
  };
  bool wrote_depth = false;
  scan(v, s, [&](int row, int x0, int x1, float xc, float yc) {
    const float x_top = s.top->x;
    const float y_top = s.top->y;
    float z = s.near.at(xc, yc, x_top, y_top);
    float q = s.q.at(xc, yc, x_top, y_top);
    float uq = s.uq.at(xc, yc, x_top, y_top);
    float vq = s.vq.at(xc, yc, x_top, y_top);
    float* depth = depth_.data() + static_cast<std::size_t>(row) * pitch;
    std::uint32_t* out = pixels_ + static_cast<std::size_t>(row) * pitch;
    for (int x = x0; x < x1; ++x, z += s.near.dx, q += s.q.dx, uq += s.uq.dx, vq += s.vq.dx) {
      if (z < depth[x] * (1.0f - kBlendSlack)) {
        continue;
      }
      // Dividing by q restores perspective. Halfway between u 0 at q 1 and u 1 at q 0.5, uq is
      // 0.25 and q is 0.75, so u is a third, not a half.
      const float inv_q = q != 0.0f ? 1.0f / q : 0.0f;
      const std::uint8_t* t = texels + texel_index(uq * inv_q, vq * inv_q);
      const std::uint32_t a = (std::uint32_t{t[3]} * tint.a + 127u) / 255u;
      // Clear texels leave no depth, so things behind a cut-out can still be drawn later. With 255
      // handled below, blend_onto gets only 1..254.
      if (a == 0) {
        continue;
      }
      const std::uint32_t r = (std::uint32_t{t[0]} * tint.r + 127u) / 255u;
      const std::uint32_t g = (std::uint32_t{t[1]} * tint.g + 127u) / 255u;
      const std::uint32_t b = (std::uint32_t{t[2]} * tint.b + 127u) / 255u;
      if (a == 255u) {
        out[x] = argb(r, g, b, 255u);
        // A texel let through by the slack alone is drawn, but the nearer stored depth stays.
        if (z > depth[x]) {
          depth[x] = z;
          wrote_depth = true;
        }
        continue;
      }
      blend_onto(out[x], r, g, b, a);
    }
  });
  if (wrote_depth) {
    dirty_depth_.include(touched_);
  }
}

}  // namespace qb::platform::detail
