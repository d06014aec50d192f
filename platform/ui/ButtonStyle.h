#pragma once
#include "platform/engine/Math.h"
#include "platform/ui/Theme.h"

namespace qb::platform {

// The looks of a button in its states; the drawing layer picks one by Button::visual_state().
struct ButtonStyle {
  Color normal = Theme::primary;            // fill of the button's Panel
  Color pressed = Theme::primary_pressed;
  Color disabled = Theme::disabled;
  Color label = Theme::text;                // colour of the label Text the builder makes
  float corner_radius = Theme::radius;      // reference units
  float font_size = Theme::font_button;     // reference units
  bool bold = true;
  Color border_color{0, 0, 0, 0};
  float border_width = 0.0f;                // reference units
  bool shadow = true;                       // a soft drop shadow under the button
  float pressed_scale = Theme::pressed_scale;  // drawn size while held, relative
  float disabled_content_alpha = Theme::disabled_content_alpha;  // labels of a disabled button

  static ButtonStyle primary() { return {}; }
  static ButtonStyle secondary() {
    ButtonStyle s;
    s.normal = Theme::surface_alt;
    s.pressed = Theme::surface;
    s.border_color = Theme::outline;
    s.border_width = Theme::border_width;
    return s;
  }
  static ButtonStyle accent() {
    ButtonStyle s;
    s.normal = Theme::accent;
    s.pressed = Theme::accent_pressed;
    s.label = Theme::text_on_accent;
    return s;
  }
  static ButtonStyle danger() {
    ButtonStyle s;
    s.normal = Theme::danger;
    s.pressed = Theme::danger_pressed;
    return s;
  }
  static ButtonStyle success() {
    ButtonStyle s;
    s.normal = Theme::success;
    s.pressed = Theme::success_pressed;
    s.label = Theme::text_on_accent;
    return s;
  }
  // Text only, for "Back" and other quiet actions.
  static ButtonStyle ghost() {
    ButtonStyle s;
    s.normal = Color{1, 1, 1, 0};
    s.pressed = Color{1, 1, 1, 0.08f};
    s.disabled = Color{1, 1, 1, 0};
    s.label = Theme::text_muted;
    s.shadow = false;
    s.bold = false;
    return s;
  }
  // A round icon button (pause, close, sound).
  static ButtonStyle round() {
    ButtonStyle s = secondary();
    s.corner_radius = Theme::radius_pill;
    return s;
  }
};

}  // namespace qb::platform
