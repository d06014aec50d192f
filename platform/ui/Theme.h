#pragma once
// The look of the whole app in one place: palette, type scale, radii, control sizes and spacing.
// Every screen builds from these, so a change here restyles every game. Sizes are in screen
// reference units (the short side of the screen is 720).
#include "platform/engine/Math.h"

namespace qb::platform {

struct Theme {
  // --- palette: deep navy surfaces with bright, friendly accents ------------------------------
  static constexpr Color background = Color::rgba8(17, 22, 43);       // #11162B
  static constexpr Color surface = Color::rgba8(30, 38, 72);          // #1E2648 cards, sheets
  static constexpr Color surface_alt = Color::rgba8(43, 54, 99);      // #2B3663 rows, inputs
  static constexpr Color outline = Color::rgba8(64, 78, 133);         // #404E85 borders
  static constexpr Color primary = Color::rgba8(92, 124, 255);        // #5C7CFF main actions
  static constexpr Color primary_pressed = Color::rgba8(70, 97, 214); // #4661D6
  static constexpr Color accent = Color::rgba8(255, 196, 61);         // #FFC43D highlights, scores
  static constexpr Color accent_pressed = Color::rgba8(224, 167, 38);
  static constexpr Color danger = Color::rgba8(255, 92, 122);         // #FF5C7A leave, lose
  static constexpr Color danger_pressed = Color::rgba8(219, 69, 99);
  static constexpr Color success = Color::rgba8(46, 214, 150);        // #2ED696 ready, win
  static constexpr Color success_pressed = Color::rgba8(32, 176, 121);
  static constexpr Color warning = Color::rgba8(255, 150, 66);        // #FF9642 hurry up
  static constexpr Color text = Color::rgba8(245, 247, 255);          // #F5F7FF
  static constexpr Color text_muted = Color::rgba8(157, 168, 206);    // #9DA8CE
  static constexpr Color text_on_accent = Color::rgba8(33, 27, 10);   // dark text on yellow
  static constexpr Color disabled = Color::rgba8(70, 78, 108);        // #464E6C
  static constexpr Color text_disabled = Color::rgba8(132, 139, 163);
  static constexpr Color scrim = Color::rgba8(8, 10, 22, 190);        // behind popups
  static constexpr Color shadow = Color::rgba8(4, 6, 16, 110);
  // The two players, on every screen that tells them apart.
  static constexpr Color player_one = Color::rgba8(77, 166, 255);     // #4DA6FF
  static constexpr Color player_two = Color::rgba8(255, 112, 166);    // #FF70A6

  // --- type scale (font sizes) ---------------------------------------------------------------
  static constexpr float font_huge = 180.0f;    // countdowns, the big number
  static constexpr float font_title = 68.0f;    // screen titles
  static constexpr float font_heading = 46.0f;  // section and card headings
  static constexpr float font_button = 38.0f;   // button labels
  static constexpr float font_body = 32.0f;
  static constexpr float font_caption = 24.0f;  // hints, small print

  // --- corner radii --------------------------------------------------------------------------
  static constexpr float radius_small = 12.0f;
  static constexpr float radius = 22.0f;
  static constexpr float radius_large = 34.0f;
  static constexpr float radius_pill = 999.0f;  // the drawing clamps to half the height

  // --- controls ------------------------------------------------------------------------------
  static constexpr float button_height_small = 72.0f;
  static constexpr float button_height = 104.0f;
  static constexpr float button_height_large = 128.0f;
  static constexpr float input_height = 96.0f;
  static constexpr float border_width = 3.0f;
  static constexpr float disabled_content_alpha = 0.6f;  // labels and icons of disabled buttons
  static constexpr float pressed_scale = 0.96f;          // buttons shrink a little while held

  // --- spacing -------------------------------------------------------------------------------
  static constexpr float space_xs = 8.0f;
  static constexpr float space_s = 16.0f;
  static constexpr float space_m = 24.0f;
  static constexpr float space_l = 40.0f;
  static constexpr float space_xl = 64.0f;
  static constexpr float screen_margin = 40.0f;  // from the screen edges to the content
};

}  // namespace qb::platform
