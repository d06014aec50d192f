#pragma once

#include "platform/render/Rgba8.h"
#include "platform/render/RgbaImage.h"

#include <glm/vec2.hpp>

#include <span>

// Shapes drawn into CPU images from code, with anti-aliased edges (alpha = the covered fraction
// of each texel). Sizes are in texels; texel (x, y) has its centre at (x + 0.5, y + 0.5). The
// colour is baked in; pass white to get a shape for tinting.
namespace qb::platform::shapes {

// A disc filling the square image.
RgbaImage circle(int diameter, Rgba8 color = Rgba8::white());
// An ellipse filling the image.
RgbaImage ellipse(int width, int height, Rgba8 color = Rgba8::white());
// A box with rounded corners (radius clamped to half the shorter side).
RgbaImage rounded_box(int width, int height, float radius, Rgba8 color = Rgba8::white());
// The outline of a rounded box: a band `thickness` texels wide inside the box's edge.
RgbaImage rounded_box_outline(int width, int height, float radius, float thickness,
                              Rgba8 color = Rgba8::white());
// The soft shadow of a rounded box inset `inset` texels from the image's edges: opaque inside,
// fading to nothing over `blur` texels centred on the box's edge.
RgbaImage rounded_box_shadow(int width, int height, float inset, float radius, float blur,
                             Rgba8 color = Rgba8::white());
// An annulus filling the square image; `thickness` is the band width in texels.
RgbaImage ring(int diameter, float thickness, Rgba8 color = Rgba8::white());
// A balloon: an oval body with a soft highlight and shading, and a small knot at the bottom.
RgbaImage balloon(int width, int height, Rgba8 color = Rgba8::white());
// A "popped" burst: an irregular spiky splash with a few flying droplets.
RgbaImage burst(int size, Rgba8 color = Rgba8::white());
// A star with `points` tips; `inner_ratio` (0..1) is the inner radius over the outer radius.
RgbaImage star(int size, int points = 5, float inner_ratio = 0.45f, Rgba8 color = Rgba8::white());
// A linear gradient from `from` to `to`, top to bottom (vertical) or left to right.
RgbaImage gradient(int width, int height, Rgba8 from, Rgba8 to, bool vertical = true);

// Signed distances (negative inside) in texels, for building further shapes.
float sd_circle(glm::vec2 p, glm::vec2 centre, float radius);
float sd_ellipse(glm::vec2 p, glm::vec2 centre, glm::vec2 radii);
float sd_rounded_box(glm::vec2 p, glm::vec2 centre, glm::vec2 half_size, float radius);
// Any simple polygon (either winding).
float sd_polygon(glm::vec2 p, std::span<const glm::vec2> points);
// Covered fraction of a texel for a signed distance at its centre (a one-texel-wide ramp).
float coverage(float signed_distance);

}  // namespace qb::platform::shapes
