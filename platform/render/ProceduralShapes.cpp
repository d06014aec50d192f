/*
 * Turns signed distances into anti-aliased images, one texel centre at a time: a distance becomes
 * a covered fraction, and that fraction scales the alpha of the colour written. Shapes in one flat
 * colour hand a distance lambda to from_sdf, while those that subtract two coverages, soften the
 * edge or vary the colour run the same loop themselves. The gradient skips distances and
 * interpolates between two colours. The functions share no mutable state, so call order does not
 * matter, and negative sizes are clamped to zero, which leaves the loops nothing to visit.
 */
#include "platform/render/ProceduralShapes.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace qb::platform::shapes {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// Clamps before scaling so the cast cannot overflow, and adds 0.5 so it rounds instead of
// truncating: 0.5 gives 127.5 + 0.5 = 128.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Scales alpha alone and leaves r, g and b as they are, so the result is straight, not
// premultiplied, alpha. A colour with alpha 128 at half coverage comes out with alpha 64.
Rgba8 with_coverage(Rgba8 c, float cover) {
  return {c.r, c.g, c.b, to_byte(static_cast<float>(c.a) / 255.0f * cover)};
}

glm::vec2 texel_centre(int x, int y) { return {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}; }

// Fills the image from a signed distance function with the given flat colour.
template <class Sdf>
RgbaImage from_sdf(int width, int height, Rgba8 color, Sdf sdf) {
  RgbaImage image(std::max(width, 0), std::max(height, 0));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const float cover = coverage(sdf(texel_centre(x, y)));
      // Uncovered texels are left as the new image made them, so the shape's colour is not written
      // there.
      if (cover > 0.0f) {
        image.set(x, y, with_coverage(color, cover));
      }
    }
  }
  return image;
}

// Alternates outer and inner vertices at equal angles, starting with an outer tip at phase: 5
// points give 10 vertices 36 degrees apart. The count must not be negative, because it is cast to
// an unsigned size for the reserve; star passes at least 2.
std::vector<glm::vec2> star_points(glm::vec2 centre, float outer, float inner, int points, float phase) {
  std::vector<glm::vec2> out;
  out.reserve(static_cast<std::size_t>(points) * 2);
  for (int i = 0; i < points * 2; ++i) {
    const float angle = phase + kTau * static_cast<float>(i) / static_cast<float>(points * 2);
    const float r = (i % 2 == 0) ? outer : inner;
    out.push_back(centre + r * glm::vec2(std::cos(angle), std::sin(angle)));
  }
  return out;
}

}  // namespace

// The ramp is centred on the edge: a distance of -0.5 or less gives 1, 0 gives 0.5, and 0.5 or
// more gives 0.
float coverage(float signed_distance) { return std::clamp(0.5f - signed_distance, 0.0f, 1.0f); }

float sd_circle(glm::vec2 p, glm::vec2 centre, float radius) { return glm::length(p - centre) - radius; }

float sd_ellipse(glm::vec2 p, glm::vec2 centre, glm::vec2 radii) {
  // First-order distance estimate: exact on the axes and good to a fraction of a texel near the
  // edge, which is all the anti-aliasing ramp needs.
  const glm::vec2 q = p - centre;
  // k0 is 1 on the edge and below 1 inside, which gives the result its sign; dividing by k1 turns
  // it into texels. With radii (50, 20) and q = (40, 0), k0 is 0.8 and k1 is 0.016, so the result
  // is 0.8 * -0.2 / 0.016 = -10.
  const float k0 = glm::length(q / radii);
  const float k1 = glm::length(q / (radii * radii));
  // At the exact centre both lengths are 0 and the formula would divide 0 by 0, so the distance to
  // the nearest edge, the shorter radius, is returned directly.
  if (k1 <= 0.0f) {
    return -std::min(radii.x, radii.y);
  }
  return k0 * (k0 - 1.0f) / k1;
}

// Measures against a box shrunk by the radius, then subtracts the radius to grow it back with
// round corners. For half size (50, 30), radius 20 and an offset of (49.5, 29.5), q is (19.5,
// 19.5), its length about 27.6 and the distance about 7.6, so the corner texel stays clear.
float sd_rounded_box(glm::vec2 p, glm::vec2 centre, glm::vec2 half_size, float radius) {
  radius = std::clamp(radius, 0.0f, std::min(half_size.x, half_size.y));
  const glm::vec2 q = glm::abs(p - centre) - half_size + glm::vec2(radius);
  // The first term is the distance when p lies outside the shrunk box and the second is the
  // negative depth when it lies inside; one of the two is 0 at any point.
  return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float sd_polygon(glm::vec2 p, std::span<const glm::vec2> v) {
  // Too few vertices enclose no area; the huge distance makes coverage return 0, so nothing is
  // drawn.
  if (v.size() < 3) {
    return 1e9f;
  }
  // d holds a squared distance through the loop, so a single square root at the end is enough.
  float d = glm::dot(p - v[0], p - v[0]);
  bool inside = false;
  // j trails i by one vertex and starts at the last, so the closing edge is tested as well.
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const glm::vec2 e = v[j] - v[i];
    const glm::vec2 w = p - v[i];
    const float len2 = glm::dot(e, e);
    // A repeated vertex makes a zero-length edge, which would divide by zero in the projection.
    // Skipping it loses nothing, as the neighbouring edges include the same point.
    if (len2 > 0.0f) {
      const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / len2, 0.0f, 1.0f);
      d = std::min(d, glm::dot(b, b));
    }
    // Even-odd crossing test along +x.
    if ((v[i].y > p.y) != (v[j].y > p.y) &&
        p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
      // Comparing both ends with the same strict test counts a vertex shared by two edges once,
      // and rules out horizontal edges before the division by their height. For the square 0..10
      // and p = (5, 5), the right edge flips the flag and the left does not, so p is inside.
      inside = !inside;
    }
  }
  return inside ? -std::sqrt(d) : std::sqrt(d);
}

RgbaImage circle(int diameter, Rgba8 color) {
  const float r = static_cast<float>(diameter) * 0.5f;
  return from_sdf(diameter, diameter, color, [r](glm::vec2 p) { return sd_circle(p, {r, r}, r); });
}

RgbaImage ellipse(int width, int height, Rgba8 color) {
  const glm::vec2 radii{static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f};
  return from_sdf(width, height, color, [radii](glm::vec2 p) { return sd_ellipse(p, radii, radii); });
}

RgbaImage rounded_box(int width, int height, float radius, Rgba8 color) {
  const glm::vec2 half{static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f};
  return from_sdf(width, height, color, [=](glm::vec2 p) { return sd_rounded_box(p, half, half, radius); });
}

RgbaImage rounded_box_outline(int width, int height, float radius, float thickness, Rgba8 color) {
  const glm::vec2 half{static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f};
  radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  const glm::vec2 inner_half = glm::max(half - glm::vec2(thickness), glm::vec2(0.0f));
  // Reducing the corner radius by the thickness keeps both corner arcs on the same centre, so the
  // band is equally wide around the bend: radius 20 and thickness 6 give an inner radius of 14.
  const float inner_radius = std::max(radius - thickness, 0.0f);
  RgbaImage image(std::max(width, 0), std::max(height, 0));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const glm::vec2 p = texel_centre(x, y);
      const float outer = coverage(sd_rounded_box(p, half, half, radius));
      // A band thick enough to use up the inner box leaves no hole, so the shape is drawn solid.
      const float inner = (inner_half.x > 0.0f && inner_half.y > 0.0f)
                              ? coverage(sd_rounded_box(p, half, inner_half, inner_radius))
                              : 0.0f;
      const float cover = std::max(outer - inner, 0.0f);
      if (cover > 0.0f) {
        image.set(x, y, with_coverage(color, cover));
      }
    }
  }
  return image;
}

RgbaImage rounded_box_shadow(int width, int height, float inset, float radius, float blur, Rgba8 color) {
  const glm::vec2 centre{static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f};
  const glm::vec2 half = glm::max(centre - glm::vec2(inset), glm::vec2(0.0f));
  // At least one texel, which avoids a division by zero and leaves an ordinary anti-aliased edge
  // when blur is 0. With a blur of 16, t runs from 1 at distance -8 through 0.5 on the edge to 0
  // at 8.
  const float spread = std::max(blur, 1.0f);
  RgbaImage image(std::max(width, 0), std::max(height, 0));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // A smoothstep across the blur width looks close to a blurred edge and ends exactly.
      const float t =
          std::clamp(0.5f - sd_rounded_box(texel_centre(x, y), centre, half, radius) / spread, 0.0f, 1.0f);
      const float cover = t * t * (3.0f - 2.0f * t);
      if (cover > 0.0f) {
        image.set(x, y, with_coverage(color, cover));
      }
    }
  }
  return image;
}

RgbaImage ring(int diameter, float thickness, Rgba8 color) {
  const float r = static_cast<float>(diameter) * 0.5f;
  // The band is everything within half the thickness of this middle radius. Diameter 80 and
  // thickness 10 give a middle of 35 and a band from 30 to 40.
  const float mid = r - thickness * 0.5f;
  return from_sdf(diameter, diameter, color, [=](glm::vec2 p) {
    return std::abs(glm::length(p - glm::vec2(r)) - mid) - thickness * 0.5f;
  });
}

RgbaImage balloon(int width, int height, Rgba8 color) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const glm::vec2 body_centre{w * 0.5f, h * 0.44f};
  const glm::vec2 body_radii{w * 0.5f - 0.5f, h * 0.42f};
  const float body_bottom = body_centre.y + body_radii.y;
  const float knot_half = std::max(w * 0.07f, 1.5f);
  // The apex sits 2 texels above the body's lowest point so that the two shapes overlap without a
  // gap. At 100 x 130 the body ends at 111.8, and the knot runs from 109.8 to 129.5.
  const std::array<glm::vec2, 3> knot{glm::vec2{w * 0.5f, body_bottom - 2.0f},
                                      glm::vec2{w * 0.5f + knot_half, h - 0.5f},
                                      glm::vec2{w * 0.5f - knot_half, h - 0.5f}};
  const glm::vec2 highlight{body_centre.x - body_radii.x * 0.38f, body_centre.y - body_radii.y * 0.45f};
  const float highlight_size = std::min(body_radii.x, body_radii.y) * 0.42f;

  RgbaImage image(std::max(width, 0), std::max(height, 0));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const glm::vec2 p = texel_centre(x, y);
      const float d_body = sd_ellipse(p, body_centre, body_radii);
      const float d_knot = sd_polygon(p, knot);
      // The smaller of the two distances is the union of body and knot, so no seam shows where
      // they overlap.
      const float cover = coverage(std::min(d_body, d_knot));
      if (cover <= 0.0f) {
        continue;
      }
      // Darken towards the lower right rim, add a soft specular spot at the upper left.
      const glm::vec2 n = (p - body_centre) / body_radii;
      const float rim = std::clamp(glm::length(n), 0.0f, 1.0f);
      // Darkening grows with the square of the distance from the centre and reaches at most 28
      // percent. The direction factor is 0 where n.x + n.y is -1.2 or less, and 1 from 0.8
      // upwards.
      float shade = 1.0f - 0.28f * rim * rim * std::clamp(0.6f + 0.5f * (n.x + n.y), 0.0f, 1.0f);
      if (d_knot < d_body) {
        shade = 0.78f;
      }
      const float spot =
          std::exp(-glm::dot(p - highlight, p - highlight) / (highlight_size * highlight_size));
      const float shine = 0.75f * spot;
      auto channel = [&](std::uint8_t c) {
        const float base = static_cast<float>(c) / 255.0f * shade;
        // Moves the shaded channel part of the way to white, so adding shine cannot push it past
        // 1.
        return to_byte(base + (1.0f - base) * shine);
      };
      image.set(x, y, with_coverage({channel(color.r), channel(color.g), channel(color.b), color.a}, cover));
    }
  }
  return image;
}

RgbaImage burst(int size, Rgba8 color) {
  const float s = static_cast<float>(size);
  const glm::vec2 c{s * 0.5f, s * 0.5f};
  // A fixed irregular pattern of spike lengths so every burst looks the same.
  constexpr std::array<float, 12> kSpikes{1.0f,  0.72f, 0.9f,  0.65f, 0.97f, 0.78f,
                                          0.86f, 0.62f, 0.95f, 0.7f,  0.88f, 0.75f};
  // Even the shortest spike, 0.62 * 0.36 = 0.22 of the size, reaches beyond the inner radius of
  // 0.17. Keep that margin when changing these numbers, or tips turn into dents.
  const float outer = s * 0.36f;
  const float inner = s * 0.17f;
  std::vector<glm::vec2> outline;
  for (std::size_t i = 0; i < kSpikes.size(); ++i) {
    const float a0 = kTau * static_cast<float>(i) / static_cast<float>(kSpikes.size());
    const float a1 = a0 + kTau * 0.5f / static_cast<float>(kSpikes.size());
    outline.push_back(c + outer * kSpikes[i] * glm::vec2(std::cos(a0), std::sin(a0)));
    outline.push_back(c + inner * glm::vec2(std::cos(a1), std::sin(a1)));
  }
  std::vector<std::pair<glm::vec2, float>> drops;
  for (int i = 0; i < 6; ++i) {
    const float a = kTau * (static_cast<float>(i) + 0.5f) / 6.0f + 0.3f;
    // Larger droplets go with the larger distance. They span 0.40 to 0.48 of the size from the
    // centre and the smaller ones 0.37 to 0.43, so they clear the spikes (at most 0.36) and stay
    // inside the image (0.5).
    const float dist = s * (i % 2 == 0 ? 0.44f : 0.4f);
    drops.emplace_back(c + dist * glm::vec2(std::cos(a), std::sin(a)), s * (i % 2 == 0 ? 0.04f : 0.03f));
  }
  RgbaImage image(std::max(size, 0), std::max(size, 0));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const glm::vec2 p = texel_centre(x, y);
      float d = sd_polygon(p, outline);
      for (const auto& [centre, radius] : drops) {
        d = std::min(d, sd_circle(p, centre, radius));
      }
      const float cover = coverage(d);
      if (cover <= 0.0f) {
        continue;
      }
      // A lighter core fading to the full colour at the tips.
      const float t = std::clamp(glm::length(p - c) / outer, 0.0f, 1.0f);
      const float lift = 0.45f * (1.0f - t);
      auto channel = [&](std::uint8_t v) {
        const float base = static_cast<float>(v) / 255.0f;
        return to_byte(base + (1.0f - base) * lift);
      };
      image.set(x, y, with_coverage({channel(color.r), channel(color.g), channel(color.b), color.a}, cover));
    }
  }
  return image;
}

RgbaImage star(int size, int points, float inner_ratio, Rgba8 color) {
  const float s = static_cast<float>(size);
  const glm::vec2 c{s * 0.5f, s * 0.5f};
  // The half-texel margin keeps the tips off the image border.
  const float outer = s * 0.5f - 0.5f;
  // Phase -90 degrees puts a tip straight up.
  const auto outline = star_points(c, outer, outer * std::clamp(inner_ratio, 0.05f, 1.0f),
                                   std::max(points, 2), -std::numbers::pi_v<float> * 0.5f);
  return from_sdf(size, size, color, [&](glm::vec2 p) { return sd_polygon(p, outline); });
}

RgbaImage gradient(int width, int height, Rgba8 from, Rgba8 to, bool vertical) {
  RgbaImage image(std::max(width, 0), std::max(height, 0));
  // Dividing by one less than the length makes the last row or column reach the end colour
  // exactly. The minimum of 1 avoids dividing by zero for a single row, which then gets the start
  // colour.
  const int steps = std::max((vertical ? height : width) - 1, 1);
  auto lerp = [](std::uint8_t a, std::uint8_t b, float t) {
    return static_cast<std::uint8_t>(static_cast<float>(a) +
                                     (static_cast<float>(b) - static_cast<float>(a)) * t + 0.5f);
  };
  image.fill([&](int x, int y) {
    const float t = static_cast<float>(vertical ? y : x) / static_cast<float>(steps);
    return Rgba8{lerp(from.r, to.r, t), lerp(from.g, to.g, t), lerp(from.b, to.b, t), lerp(from.a, to.a, t)};
  });
  return image;
}

}  // namespace qb::platform::shapes
