/*
 * Draws the UI for one frame: draw() takes items in the order UiSystem gives them and paints each
 * at once, so later items cover earlier ones. It picks a method by graphic kind; the item's rect
 * is already transformed, while sizes such as radius, blur and font size are scaled to match by
 * the factor from visual_scale(). Text shown by an InputField goes to draw_field_text(), which
 * adds the caret. Between frames it keeps blurred shadow textures and the caret's blink state,
 * which draw() must refresh before the items are drawn.
 */
#include "platform/render/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/input/Utf8.h"
#include "platform/render/ColorBytes.h"
#include "platform/render/Painter2D.h"
#include "platform/render/ProceduralShapes.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/TextRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiSystem.h"

namespace qb::platform {
namespace {

constexpr double kCaretPeriod = 1.0;      // seconds of one blink
constexpr double kCaretOnShare = 0.55;    // part of the period the caret shows
constexpr float kCaretWidth = 3.0f;       // reference units
constexpr float kCaretHeight = 1.15f;     // ems
// Applied to the blur as well: offset 10 and blur 20 become 3.5 and 7.
constexpr float kPressedShadow = 0.35f;   // a held button's shadow offset, relative: it sits lower
constexpr size_t kShadowCacheEntries = 64;

TextHAlign h_align(HAlign a) {
  switch (a) {
    case HAlign::Left:
      return TextHAlign::Left;
    case HAlign::Right:
      return TextHAlign::Right;
    case HAlign::Center:
      break;
  }
  return TextHAlign::Center;
}

TextVAlign v_align(VAlign a) {
  switch (a) {
    case VAlign::Top:
      return TextVAlign::Top;
    case VAlign::Bottom:
      return TextVAlign::Bottom;
    case VAlign::Middle:
      break;
  }
  return TextVAlign::Middle;
}

// Font sizes are whole and at least 1: 18.5 gives 19 and 0.3 gives 1.
int to_size(float units) { return std::max(1, static_cast<int>(std::lround(units))); }

TextDrawStyle style_for(const Text& t, const UiDrawItem& item, float scale) {
  TextDrawStyle s;
  // Best fit starts from its largest size and shrinks: min 12 and max 40 at scale 0.5 give size 20
  // and min_size 6.
  s.size = to_size((t.best_fit ? std::max(t.max_size, t.min_size) : t.font_size) * scale);
  s.weight = t.bold ? FontWeight::Bold : FontWeight::Regular;
  s.color = to_rgba8(item.color);
  s.align = h_align(t.h_align);
  s.valign = v_align(t.v_align);
  s.wrap = t.wrap;
  s.shrink_to_fit = t.best_fit;
  s.min_size = std::min(s.size, to_size(t.min_size * scale));
  return s;
}

// How much the element's visual transforms (tweens, a held button) scale it.
float visual_scale(const UiDrawItem& item) {
  if (!item.rect_transform) return 1.0f;
  const Rect laid = item.rect_transform->rect();
  // Laid out 200 wide and shown 190 wide gives 0.95. Height counts only when the laid-out width is
  // not positive, so an uneven stretch follows the width.
  if (laid.w > 0.0f) return item.rect.w / laid.w;
  if (laid.h > 0.0f) return item.rect.h / laid.h;
  return 1.0f;
}

// The input field whose shown text this is, if any.
const InputField* field_of(const Text& text) {
  const Transform* parent = text.transform().parent();
  if (!parent) return nullptr;
  const InputField* field = parent->game_object().get_component<InputField>();
  // Another text under the same field, one that is not its text_component, is drawn as plain text.
  return field && field->text_component.get() == &text ? field : nullptr;
}

// A rounded box of the colour fading out over `blur` texels past its edge.
RgbaImage shadow_image(int w, int h, int radius, int blur, Rgba8 color) {
  const float b = static_cast<float>(blur);
  const int iw = w + 2 * blur;
  const int ih = h + 2 * blur;
  RgbaImage image(iw, ih);
  const glm::vec2 centre{static_cast<float>(iw) * 0.5f, static_cast<float>(ih) * 0.5f};
  const glm::vec2 half{static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
  image.fill([&](int x, int y) {
    const glm::vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
    const float d = shapes::sd_rounded_box(p, centre, half, static_cast<float>(radius));
    // Smoothstep from half the blur inside the edge to the full blur outside it.
    const float t = std::clamp((d + b * 0.5f) / (b * 1.5f), 0.0f, 1.0f);
    // With blur 12 the fade runs from d = -6 to d = 12. On the edge t is 1/3, so a is about 0.74.
    // Blur must be above 0, since it divides; draw_panel() sees to that.
    const float a = 1.0f - t * t * (3.0f - 2.0f * t);
    return color.with_alpha(unit_to_byte(a * static_cast<float>(color.a) / 255.0f));
  });
  return image;
}

}  // namespace

UiRenderer::UiRenderer() : shadows_(kShadowCacheEntries) {}
UiRenderer::~UiRenderer() = default;

void UiRenderer::draw(Device& device, RenderContext& context, SpriteAtlas& atlas) {
  const UiSystem* ui = device.subsystem<UiSystem>();
  if (!ui) return;
  const double now = device.time().unscaled_time;
  const InputField* focused = ui->focused_field();
  // A change of focus starts a new blink, so the caret shows at once. This comes before the items
  // because draw_field_text() compares caret_field_ with its field.
  if (focused != caret_field_) {
    caret_field_ = focused;
    caret_since_ = now;
  }
  ui->for_each_draw_item([&](const UiDrawItem& item) {
    const float scale = visual_scale(item);
    switch (item.graphic->kind()) {
      case GraphicKind::Panel:
        draw_panel(context, static_cast<const Panel&>(*item.graphic), item, scale);
        break;
      case GraphicKind::Image:
        draw_image(device, context, atlas, static_cast<const Image&>(*item.graphic), item);
        break;
      case GraphicKind::Text: {
        const auto& text = static_cast<const Text&>(*item.graphic);
        if (const InputField* field = field_of(text)) {
          draw_field_text(context, *field, text, item, scale, now);
        } else {
          draw_text(context, text, item, scale);
        }
        break;
      }
    }
  });
}

// Position and fade are left out of the key, so a panel that moves or fades reuses its shadow; one
// that changes size needs a new texture per rounded size.
const Texture* UiRenderer::shadow(RenderContext& context, int width, int height, int radius, int blur, Rgba8 color) {
  std::string key = std::to_string(width) + "x" + std::to_string(height) + "r" + std::to_string(radius) + "b" +
                    std::to_string(blur) + "#" + std::to_string(color.packed());
  if (Texture* hit = shadows_.find(key)) return hit;
  // A refused upload is kept as an empty texture, which spares a rebuild on the next frame;
  // draw_shadow() tests for it.
  return &shadows_.insert(std::move(key), Texture::from_image(context.sdl_renderer(),
                                                              shadow_image(width, height, radius, blur, color)));
}

void UiRenderer::draw_shadow(RenderContext& context, const Rect& r, float radius, Vec2 offset, int blur, Rgba8 color,
                             float fade, bool covered) {
  const int w = static_cast<int>(std::lround(r.w));
  const int h = static_cast<int>(std::lround(r.h));
  const Texture* tex = shadow(context, w, h, static_cast<int>(std::lround(radius)), blur, color);
  if (!tex || !*tex) return;
  const float b = static_cast<float>(blur);
  const float x0 = std::round(r.x + offset.x - b);
  const float y0 = std::round(r.y + offset.y - b);
  const Rect whole{x0, y0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
  TextureDraw how;
  how.tint = Rgba8::white().with_alpha(unit_to_byte(fade));
  // Under an opaque panel most of the shadow is hidden: copy only the bands around the part the
  // panel covers for sure (its rect less the corners' reach).
  const float inset = radius * 0.3f + 1.0f;
  // At 45 degrees a corner's arc lies 0.293 * radius in from both sides, so the inset clears it:
  // 5.9 against 7 for radius 20. A 200x80 panel at 100,100 then gives a hole at 107,107 sized
  // 186x66. Ceil and floor give whole units, so the bands stay unscaled copies.
  Rect hole = covered ? whole.intersect({std::ceil(r.x + inset), std::ceil(r.y + inset),
                                          std::floor(r.w - 2 * inset), std::floor(r.h - 2 * inset)})
                       : Rect{};
  // There is no hole when the fill is see-through or the panel too small for one, so the whole
  // shadow goes down in one copy.
  if (hole.empty()) {
    context.painter().draw_texture(*tex, whole, how);
    return;
  }
  const auto band = [&](float x, float y, float bw, float bh) {
    if (bw <= 0.0f || bh <= 0.0f) return;
    how.source = Rect{x - x0, y - y0, bw, bh};
    context.painter().draw_texture(*tex, {x, y, bw, bh}, how);
  };
  band(whole.x, whole.y, whole.w, hole.y - whole.y);                          // above
  band(whole.x, hole.bottom(), whole.w, whole.bottom() - hole.bottom());      // below
  // The sides span just the hole's height. Overlapping bands would blend the translucent shadow
  // twice and show as darker corners.
  band(whole.x, hole.y, hole.x - whole.x, hole.h);                            // left
  band(hole.right(), hole.y, whole.right() - hole.right(), hole.h);           // right
}

void UiRenderer::draw_panel(RenderContext& context, const Panel& panel, const UiDrawItem& item, float scale) {
  Painter2D& painter = context.painter();
  const Rect r = item.rect;
  if (r.empty()) return;
  // Capped at half the shorter side: a 100x40 panel with radius 30 gets 20.
  const float radius = std::min(panel.corner_radius * scale, std::min(r.w, r.h) * 0.5f);
  const Button* button = panel.game_object().get_component<Button>();
  // When enabled() is false the state is Normal, so the panel keeps its shadow;
  // VisualState::Disabled is what removes it.
  const VisualState state = button && button->enabled() ? button->visual_state() : VisualState::Normal;

  // Lets draw_shadow() leave out the covered part; under a see-through fill the gap would show.
  const bool opaque_fill = item.color.a >= 0.999f;
  if (panel.shadow && state != VisualState::Disabled && panel.shadow->color.a > 0.0f) {
    const Shadow& sh = *panel.shadow;
    const float lift = state == VisualState::Pressed ? kPressedShadow : 1.0f;
    const Vec2 offset = sh.offset * scale * lift;
    const int blur = static_cast<int>(std::lround(sh.blur * scale * lift));
    // A blur that rounds to 0 draws a hard-edged shape instead: a blur of 1 on a pressed button is
    // 0.35 and ends here.
    if (blur < 1) {
      painter.fill_rounded_rect({r.x + offset.x, r.y + offset.y, r.w, r.h}, radius, faded(to_rgba8(sh.color), item.alpha));
    } else {
      draw_shadow(context, r, radius, offset, blur, to_rgba8(sh.color), item.alpha, opaque_fill);
    }
  }
  if (item.color.a > 0.0f) painter.fill_rounded_rect(r, radius, to_rgba8(item.color));
  if (panel.border_width > 0.0f && panel.border_color.a > 0.0f) {
    painter.stroke_rounded_rect(r, radius, std::max(1.0f, panel.border_width * scale),
                                faded(to_rgba8(panel.border_color), item.alpha));
  }
}

void UiRenderer::draw_image(Device& device, RenderContext& context, SpriteAtlas& atlas, const Image& image,
                            const UiDrawItem& item) {
  Painter2D& painter = context.painter();
  const float fill = std::clamp(image.fill_amount, 0.0f, 1.0f);
  if (fill <= 0.0f || item.color.a <= 0.0f) return;
  const Rgba8 color = to_rgba8(item.color);
  if (image.sprite.empty()) {
    const Rect r = item.rect;
    painter.fill_rect({r.x, r.y, r.w * fill, r.h}, color);
    return;
  }
  // The sprite's box inside the rect before the fill cuts it.
  Rect full = item.rect;
  const float aspect = atlas.aspect(image.sprite);
  if (image.preserve_aspect && full.w > 0.0f && full.h > 0.0f) {
    // A square sprite in a 200x100 rect becomes 100x100 and moves 50 right; in a 100x200 rect it
    // moves 50 down.
    if (full.w / full.h > aspect) {
      full.w = full.h * aspect;
      full.x = item.rect.x + (item.rect.w - full.w) * 0.5f;
    } else {
      full.h = full.w / aspect;
      full.y = item.rect.y + (item.rect.h - full.h) * 0.5f;
    }
  }
  const SpriteAtlas::Lookup look = atlas.get(image.sprite, {full.w, full.h}, color);
  if (!look.texture || !*look.texture) {
    if (atlas.first_miss(image.sprite)) {
      device.log().warn("image '{}' uses '{}', which is not a known sprite; drawing a plain rectangle",
                        image.game_object().name(), image.sprite);
    }
    painter.fill_rect({full.x, full.y, full.w * fill, full.h}, color);
    return;
  }
  // Whole units and the texture's own size: an unscaled copy.
  const float tw = static_cast<float>(look.texture->width());
  const float th = static_cast<float>(look.texture->height());
  const float shown = std::round(tw * fill);
  if (shown < 1.0f) return;
  TextureDraw how;
  how.tint = look.tint;
  // Source and target are cut to the same width, so the image is cropped, not squeezed: 64 texels
  // at fill 0.3 show 19.
  if (fill < 1.0f) how.source = Rect{0.0f, 0.0f, shown, th};
  // Centred by the full width tw, so the left edge stays put while the fill grows.
  painter.draw_texture(*look.texture, {std::round(full.x + (full.w - tw) * 0.5f), std::round(full.y + (full.h - th) * 0.5f), shown, th}, how);
}

void UiRenderer::draw_text(RenderContext& context, const Text& text, const UiDrawItem& item, float scale) {
  if (text.text.empty() || item.color.a <= 0.0f) return;
  TextRenderer& renderer = context.text();
  const Rect box = item.rect;
  TextDrawStyle style = style_for(text, item, scale);

  if (std::fabs(text.line_spacing - 1.0f) > 1e-3f || text.ellipsis) {
    // Spaced lines, or a line cut to fit: lay out with the real font, then draw line by line.
    // Laid out at the element's own size and drawn at its shown scale (a card shrunk to fit the
    // screen), as the other texts are: its sizes are in reference units, the rect is scaled.
    const FontWeight weight = style.weight;
    // Layout runs at the unscaled size: a box shown 100 wide at scale 0.5 is laid out 200 wide, so
    // lines break as they would at full size. A scale of 0 would divide by zero, hence the 1.
    const float k = scale > 0.0f ? scale : 1.0f;
    const Rect own{box.x, box.y, box.w / k, box.h / k};
    const TextLayout layout = layout_text(text, own, [&](std::string_view s, float size, bool) {
      return renderer.measure(s, to_size(size), weight).x;
    });
    style.size = to_size(layout.font_size * k);
    // The layout has settled size, breaks and alignment; leaving these on would apply them a
    // second time.
    style.shrink_to_fit = false;
    style.wrap = false;
    style.align = TextHAlign::Left;
    style.valign = TextVAlign::Top;
    for (const TextLine& line : layout.lines) {
      const Rect at{box.x + (line.position.x - box.x) * k, box.y + (line.position.y - box.y) * k,
                    line.width * k + 1.0f, layout.line_height * k};
      if (text.shadow) {
        TextDrawStyle shade = style;
        shade.color = faded(to_rgba8(text.shadow->color), item.alpha);
        renderer.draw(line.text, {at.x + text.shadow->offset.x * scale, at.y + text.shadow->offset.y * scale, at.w, at.h},
                      shade);
      }
      renderer.draw(line.text, at, style);
    }
    return;
  }

  if (text.shadow && text.shadow->color.a > 0.0f) {
    TextDrawStyle shade = style;
    // The same style but for the colour, in a box of the same size, so the shadow breaks and
    // shrinks as the text does.
    shade.color = faded(to_rgba8(text.shadow->color), item.alpha);
    const Vec2 o = text.shadow->offset * scale;
    renderer.draw(text.text, {box.x + o.x, box.y + o.y, box.w, box.h}, shade);
  }
  renderer.draw(text.text, box, style);
}

void UiRenderer::draw_field_text(RenderContext& context, const InputField& field, const Text& text,
                                 const UiDrawItem& item, float scale, double now) {
  TextRenderer& renderer = context.text();
  const Rect box = item.rect;
  if (box.empty()) return;
  TextDrawStyle style = style_for(text, item, scale);
  // One line at a fixed size, because the caret is placed from widths measured at style.size.
  style.wrap = false;
  style.shrink_to_fit = false;
  const bool focused = field.focused() && caret_field_ == &field;
  const float full = text.text.empty() ? 0.0f : renderer.measure(text.text, style.size, style.weight).x;
  // While editing a text longer than the box, its end (where typing happens) stays in view.
  const bool scrolled = focused && full > box.w;
  // Right alignment pushes the overflow out on the left, where the clip hides it: 300 units of
  // text in a 200 box start 100 before it.
  if (scrolled) style.align = TextHAlign::Right;

  context.push_clip(box);
  if (!text.text.empty() && item.color.a > 0.0f) renderer.draw(text.text, box, style);
  context.pop_clip();
  if (!focused) return;

  if (field.text() != caret_text_ || field.caret_position() != caret_at_) {
    caret_text_ = field.text();
    caret_at_ = field.caret_position();
    caret_since_ = now;  // typing shows the caret at once
  }
  // 2.6 s after the start the remainder is 0.6 and the caret is hidden; at 3.2 s it is 0.2 and
  // shown.
  if (std::fmod(now - caret_since_, kCaretPeriod) >= kCaretOnShare * kCaretPeriod) return;
  // The caret position counts characters and substr() counts bytes: after "né", position 2 is byte
  // 3.
  const std::string prefix = text.text.substr(0, utf8::byte_offset(text.text, field.caret_position()));
  const float before = prefix.empty() ? 0.0f : renderer.measure(prefix, style.size, style.weight).x;
  // Repeats the text's alignment to find where it starts. Empty text has width 0, so a centred
  // caret begins in the middle of the box.
  float left = box.x;
  if (style.align == TextHAlign::Center) left = box.x + (box.w - full) * 0.5f;
  if (style.align == TextHAlign::Right) left = box.right() - full;
  const float width = std::max(2.0f, kCaretWidth * scale);
  // With a scrolled text, a caret left of the visible part is held at the box's left edge.
  const float x = std::clamp(left + before, box.x, box.right() - width);
  const float h = std::min(box.h, static_cast<float>(style.size) * kCaretHeight);
  float y = box.y + (box.h - h) * 0.5f;
  if (style.valign == TextVAlign::Top) y = box.y;
  if (style.valign == TextVAlign::Bottom) y = box.bottom() - h;
  context.painter().fill_rect({x, y, width, h}, to_rgba8(item.color));
}

}  // namespace qb::platform
