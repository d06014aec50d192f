#pragma once
// Test-only: one headless RenderContext shared by the tests of a suite (fonts and fontconfig
// are slow to load), reset before every test.

#include "platform/render/RenderContext.h"
#include "platform/render/Renderer3D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace qb::platform {

// Windows in tests are invisible ones from SDL's dummy video driver, drawn by its software
// renderer, unless the environment already chose otherwise.
inline void use_test_video_driver() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_RENDER_DRIVER", "software", 0);
}

class HeadlessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    use_test_video_driver();
    std::string error;
    context_ = RenderContext::create({}, error);
    ASSERT_NE(context_, nullptr) << error;
  }
  static void TearDownTestSuite() { context_.reset(); }

  void SetUp() override {
    ASSERT_NE(context_, nullptr);
    ctx().set_orientation(CanvasOrientation::Portrait);
    ctx().renderer3d().set_viewport(ctx().bounds());
    ctx().renderer3d().set_camera({});
    ctx().renderer3d().set_light({});
    ctx().begin_frame(kBackground);
  }

  static RenderContext& ctx() { return *context_; }
  static Rgba8 pixel(int x, int y) { return context_->read_pixel(x, y); }

  static constexpr Rgba8 kBackground{10, 20, 30, 255};

 private:
  static inline std::unique_ptr<RenderContext> context_;
};

// Colours compared channel by channel within a tolerance (blending rounds differently by path).
inline ::testing::AssertionResult near_color(Rgba8 actual, Rgba8 expected, int tolerance = 2) {
  auto off = [&](std::uint8_t a, std::uint8_t b) { return std::abs(int(a) - int(b)) > tolerance; };
  if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
      off(actual.a, expected.a)) {
    return ::testing::AssertionFailure()
           << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << "," << int(actual.a)
           << ") want (" << int(expected.r) << "," << int(expected.g) << "," << int(expected.b) << ","
           << int(expected.a) << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qb::platform
