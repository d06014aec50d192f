/*
 * Draws what lies on top of a scene: a banner along the bottom edge and a pill-shaped notice that
 * fades in and out. Each draw() call polls the ad and share services instead of being told of
 * changes, so it has to run every frame for the fade to move. The banner comes first because its
 * height raises the bottom edge that the notice is placed above.
 */
#include "platform/render/OverlayRenderer.h"

#include <algorithm>

#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/render/ColorBytes.h"
#include "platform/render/Painter2D.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/TextRenderer.h"
#include "platform/share/ShareService.h"
#include "platform/ui/Theme.h"

namespace qb::platform {
namespace {

constexpr const char* kDefaultNotice = "Copied to the clipboard";
constexpr float kNoticeHeight = 76.0f;   // reference units
constexpr float kNoticeGap = 40.0f;      // above the banner or the screen's bottom edge

// Text in this style stays on one line and shrinks when too wide, down to half its size but not
// below 8: size 32 may go to 16, size 15 stops at 8.
TextDrawStyle style(int size, FontWeight weight, Color color, TextHAlign align = TextHAlign::Left) {
  TextDrawStyle s;
  s.size = size;
  s.weight = weight;
  s.color = to_rgba8(color);
  s.align = align;
  s.wrap = false;
  s.shrink_to_fit = true;
  s.min_size = std::max(8, size / 2);
  return s;
}

}  // namespace

void OverlayRenderer::draw(Device& device, RenderContext& context, SpriteAtlas& atlas) {
  const Rect screen = context.bounds();
  float bottom = screen.h;
  if (const AdService* ads = device.subsystem<AdService>(); ads && ads->banner_visible()) {
    const float h = AdService::banner_height(screen.w, screen.h);
    draw_banner(context, atlas, h);
    bottom -= h;
  }
  const double now = device.time().unscaled_time;
  // A changed count marks a new share, so several shares between two frames give one notice, and a
  // share during a running notice replaces its text and restarts its time.
  if (const ShareService* share = device.subsystem<ShareService>(); share && share->share_count() != shares_seen_) {
    shares_seen_ = share->share_count();
    notice_ = share->notice().empty() ? kDefaultNotice : share->notice();
    notice_since_ = now;
  }
  if (notice_.empty()) return;
  const double age = now - notice_since_;
  // Clearing the text ends the notice and lets later frames return early.
  if (age >= kNoticeSeconds) {
    notice_.clear();
    return;
  }
  // The smallest of full, rising and falling opacity wins: age 0.1 gives 0.5, age 1.0 gives 1 and
  // age 1.9 gives 0.5. The clamp keeps a negative age from giving a negative alpha.
  const double fade = std::min({1.0, age / kNoticeFade, (kNoticeSeconds - age) / kNoticeFade});
  draw_notice(context, bottom, static_cast<float>(std::clamp(fade, 0.0, 1.0)));
}

void OverlayRenderer::draw_banner(RenderContext& context, SpriteAtlas& atlas, float height) {
  Painter2D& p = context.painter();
  TextRenderer& text = context.text();
  const Rect screen = context.bounds();
  const Rect bar{0.0f, screen.h - height, screen.w, height};
  const float unit = height / 100.0f;  // the layout below is drawn for a 100-unit banner
  p.fill_rect(bar, to_rgba8(Theme::surface));
  p.fill_rect({bar.x, bar.y, bar.w, std::max(1.0f, 3.0f * unit)}, to_rgba8(Theme::primary));

  // The app's mark: a rounded tile with a star, then the pitch, then a call to action.
  const float pad = 18.0f * unit;
  const float tile = height - 2.0f * pad;
  // Half the 3-unit stripe is added so that the tile is centred in the space below it: in a
  // 100-unit banner it runs from 19.5 to 83.5.
  const Rect mark{bar.x + pad, bar.y + pad + 1.5f * unit, tile, tile};
  p.fill_rounded_rect(mark, tile * 0.24f, to_rgba8(Theme::primary));
  if (const auto star = atlas.get("star", {tile * 0.66f, tile * 0.66f}, to_rgba8(Theme::accent)); star.texture) {
    TextureDraw how;
    how.tint = star.tint;
    p.draw_texture(*star.texture, {mark.x + tile * 0.17f, mark.y + tile * 0.15f, tile * 0.66f, tile * 0.66f}, how);
  }

  // The cap leaves room for the text on narrow screens: a 720 by 100 bar gives 216 here, not 220,
  // and the text then gets 368 between tile and button.
  const float button_w = std::min(220.0f * unit, bar.w * 0.3f);
  const Rect cta{bar.right() - pad - button_w, bar.y + pad + 6.0f * unit, button_w, height - 2.0f * pad - 6.0f * unit};
  p.fill_rounded_rect(cta, cta.h * 0.5f, to_rgba8(Theme::accent));
  text.draw("Play free", cta,
            style(static_cast<int>(30.0f * unit), FontWeight::Bold, Theme::text_on_accent, TextHAlign::Center));

  const float text_x = mark.right() + pad;
  const float text_w = std::max(10.0f, cta.x - pad - text_x);
  text.draw("Quillbox", {text_x, bar.y + 14.0f * unit, text_w, 40.0f * unit},
            style(static_cast<int>(32.0f * unit), FontWeight::Bold, Theme::text));
  text.draw("13 party games for two friends", {text_x, bar.y + 52.0f * unit, text_w, 34.0f * unit},
            style(static_cast<int>(24.0f * unit), FontWeight::Regular, Theme::text_muted));

  // The small "Ad" badge in the corner, as every banner carries.
  const Rect badge{bar.x + 4.0f * unit, bar.y + 6.0f * unit, 34.0f * unit, 20.0f * unit};
  // Drawn last because the badge overlaps the tile's top left corner.
  p.fill_rounded_rect(badge, 4.0f * unit, to_rgba8(Theme::accent));
  text.draw("Ad", badge,
            style(static_cast<int>(15.0f * unit), FontWeight::Bold, Theme::text_on_accent, TextHAlign::Center));
}

void OverlayRenderer::draw_notice(RenderContext& context, float bottom, float alpha) {
  Painter2D& p = context.painter();
  TextRenderer& text = context.text();
  const Rect screen = context.bounds();
  const int size = static_cast<int>(Theme::font_body);
  // Text too long for the screen meets this cap and is then shrunk by its style.
  const float width = std::min(screen.w - 2.0f * Theme::screen_margin,
                               text.measure(notice_, size).x + 2.0f * Theme::space_l);
  const Rect pill{(screen.w - width) * 0.5f, bottom - kNoticeGap - kNoticeHeight, width, kNoticeHeight};
  // The shadow, pill, border and text all take the same alpha, so they fade together.
  p.fill_rounded_rect({pill.x, pill.y + 6.0f, pill.w, pill.h}, pill.h * 0.5f, faded(to_rgba8(Theme::shadow), alpha));
  p.fill_rounded_rect(pill, pill.h * 0.5f, faded(to_rgba8(Theme::surface_alt), alpha));
  p.stroke_rounded_rect(pill, pill.h * 0.5f, Theme::border_width, faded(to_rgba8(Theme::outline), alpha));
  TextDrawStyle s = style(size, FontWeight::Regular, Theme::text, TextHAlign::Center);
  s.color = faded(s.color, alpha);
  text.draw(notice_, pill, s);
}

}  // namespace qb::platform
