#pragma once

#include <string>

namespace qb::platform {

class Device;
class RenderContext;
class SpriteAtlas;

// What the app draws over every scene: the house banner along the bottom while the ad service
// shows one, and the short notice after a share ("Copied to the clipboard").
class OverlayRenderer {
 public:
  static constexpr double kNoticeSeconds = 2.0;  // how long a notice stays, unscaled seconds
  static constexpr double kNoticeFade = 0.2;     // fade in and out, seconds

  void draw(Device& device, RenderContext& context, SpriteAtlas& atlas);

  // The notice being shown (empty when none), for tests.
  const std::string& notice() const { return notice_; }

 private:
  void draw_banner(RenderContext& context, SpriteAtlas& atlas, float height);
  void draw_notice(RenderContext& context, float bottom, float alpha);

  int shares_seen_ = 0;
  std::string notice_;
  double notice_since_ = 0.0;
};

}  // namespace qb::platform
