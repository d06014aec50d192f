/*
 * Builds ready-made UI elements out of objects and components. Most builders go through element(),
 * which creates the named child and places its RectTransform, then add graphics and behaviour, and
 * return the main component for further changes. Composite controls such as button, input and
 * toggle also create named children and link them to the behaviour on the parent object. click()
 * goes the other way, finding a built button by name to press it.
 */
#include "platform/ui/UiBuilder.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/TouchButton.h"

namespace qb::platform::ui {
namespace {

Shadow soft_shadow() { return Shadow{{0.0f, 8.0f}, 18.0f, Theme::shadow}; }

Text& make_text(GameObject& o, std::string s, float size, Color color, HAlign align) {
  auto& t = o.add_component<Text>();
  t.text = std::move(s);
  t.font_size = size;
  // Caps best fit at the requested size, so a caller such as button() can turn best_fit on without
  // setting max_size itself.
  t.max_size = size;
  t.color = color;
  t.h_align = align;
  return t;
}

}  // namespace

GameObject& element(Parent parent, std::string name, const Placement& rect) {
  // The new object joins the parent's own scene, which is why no builder but canvas() needs a
  // Scene.
  GameObject& o = parent.object->scene().create_object(std::move(name), parent.object);
  o.add_component<RectTransform>().apply(rect);
  return o;
}

Canvas& canvas(Scene& scene, std::string name, int sort_order) {
  GameObject& o = scene.create_object(std::move(name));
  o.add_component<RectTransform>().apply(Placement::fill());
  auto& c = o.add_component<Canvas>();
  c.sort_order = sort_order;
  return c;
}

Panel& panel(Parent parent, std::string name, const Placement& rect, Color color, float corner_radius) {
  auto& p = element(parent, std::move(name), rect).add_component<Panel>();
  p.color = color;
  p.corner_radius = corner_radius;
  return p;
}

Panel& card(Parent parent, std::string name, const Placement& rect, Color color) {
  Panel& p = panel(parent, std::move(name), rect, color, Theme::radius_large);
  p.shadow = soft_shadow();
  return p;
}

Panel& scrim(Parent parent, std::string name, Color color) {
  Panel& p = panel(parent, std::move(name), Placement::fill(), color, 0.0f);
  // Makes the panel take the presses that land on it, so they don't reach what lies underneath.
  p.raycast_target = true;
  return p;
}

Image& image(Parent parent, std::string name, const Placement& rect, std::string sprite, Color color,
             bool preserve_aspect) {
  auto& i = element(parent, std::move(name), rect).add_component<Image>();
  i.sprite = std::move(sprite);
  i.color = color;
  i.preserve_aspect = preserve_aspect;
  return i;
}

Text& text(Parent parent, std::string name, const Placement& rect, std::string s, float size,
           Color color, HAlign align) {
  return make_text(element(parent, std::move(name), rect), std::move(s), size, color, align);
}

Text& title(Parent parent, std::string name, const Placement& rect, std::string s, Color color) {
  Text& t = text(parent, std::move(name), rect, std::move(s), Theme::font_title, color);
  t.bold = true;
  t.shadow = TextShadow{};
  return t;
}

Text& fitted_text(Parent parent, std::string name, const Placement& rect, std::string s, float size,
                  Color color, float min_size) {
  Text& t = text(parent, std::move(name), rect, std::move(s), size, color);
  // Unlike a button label, wrap is left as it is, so the text may break into lines as well as
  // shrink.
  t.best_fit = true;
  t.min_size = min_size;
  t.max_size = size;
  return t;
}

Button& button(Parent parent, std::string name, const Placement& rect, std::string label,
               std::function<void()> on_click, const ButtonStyle& style) {
  GameObject& o = element(parent, std::move(name), rect);
  // The fill sits on the same object as the Button. It gets the normal look here, while the Button
  // keeps the whole style.
  auto& fill = o.add_component<Panel>();
  fill.color = style.normal;
  fill.corner_radius = style.corner_radius;
  fill.border_color = style.border_color;
  fill.border_width = style.border_width;
  if (style.shadow) fill.shadow = soft_shadow();
  auto& b = o.add_component<Button>();
  b.style = style;
  // An empty std::function throws when called, so a button built without an action gets no
  // listener.
  if (on_click) b.on_click.add_listener(std::move(on_click));
  Text& l = text(o, "Label", Placement::stretch({Theme::space_s, 0.0f}), std::move(label),
                 style.font_size, style.label);
  l.bold = style.bold;
  l.best_fit = true;  // long translations and names shrink instead of spilling out
  l.min_size = Theme::font_caption;
  // With wrapping off, a long label stays on one line and can only shrink, from style.font_size
  // down to min_size.
  l.wrap = false;
  return b;
}

InputField& input(Parent parent, std::string name, const Placement& rect, std::string placeholder,
                  int character_limit) {
  GameObject& o = element(parent, std::move(name), rect);
  auto& box = o.add_component<Panel>();
  box.color = Theme::surface_alt;
  box.corner_radius = Theme::radius;
  box.border_color = Theme::outline;
  box.border_width = Theme::border_width;
  auto& field = o.add_component<InputField>();
  field.placeholder = std::move(placeholder);
  field.character_limit = character_limit;
  const Placement inside = Placement::stretch({Theme::space_m, Theme::space_xs});
  // The typed text and the hint share one inset rect, so both start at the same spot.
  Text& shown = make_text(element(o, "Text", inside), "", Theme::font_body, Theme::text, HAlign::Left);
  shown.wrap = false;
  // Reads the hint from the field, since the placeholder parameter was moved from above.
  Text& hint = make_text(element(o, "Placeholder", inside), field.placeholder, Theme::font_body,
                         Theme::text_muted, HAlign::Left);
  hint.wrap = false;
  field.text_component = shown.ref<Text>();
  field.placeholder_component = hint.ref<Text>();
  return field;
}

Toggle& toggle(Parent parent, std::string name, const Placement& rect, std::string label, bool is_on,
               std::function<void(bool)> on_change) {
  GameObject& o = element(parent, std::move(name), rect);
  // The Toggle sits on the outer object, which covers box and label alike, so a tap on the label
  // flips it too. That object has no Panel for on_color and off_color to fill; the state shows
  // through "Check".
  auto& t = o.add_component<Toggle>();
  constexpr float kBox = 56.0f;
  Panel& box = panel(o, "Box", Placement::at(Anchor::Left, {kBox, kBox}), Theme::surface_alt,
                     Theme::radius_small);
  box.border_color = Theme::outline;
  box.border_width = Theme::border_width;
  // Insets nest: 56 - 2 * 6 leaves a 44 unit fill, and the mark inside it gets 44 - 2 * 8 = 28. As
  // a child of "Check", the mark hides along with it.
  Panel& check = panel(box, "Check", Placement::stretch(6.0f), Theme::success, Theme::radius_small - 4);
  image(check, "Mark", Placement::stretch(8.0f), "check", Theme::text_on_accent);
  // The label starts 56 + 24 = 80 units in, clear of the box.
  text(o, "Label", Placement::stretch({kBox + Theme::space_m, 0, 0, 0}), std::move(label),
       Theme::font_body, Theme::text, HAlign::Left);
  t.checkmark = check.game_object().ref();
  t.set_is_on(is_on, false);
  // Needed because set_is_on returns early when is_on is false, the state a new Toggle already
  // has, and would leave the check showing.
  check.game_object().set_active(is_on);
  // Added after the initial state is set, so on_change hears only of later changes.
  if (on_change) t.on_value_changed.add_listener(std::move(on_change));
  return t;
}

Joystick& joystick(Parent parent, std::string name, const Placement& rect, JoystickBinding binding) {
  GameObject& o = element(parent, std::move(name), rect);
  auto& base = o.add_component<Image>();
  base.sprite = "circle";
  base.color = Color{1, 1, 1, 0.12f};
  base.preserve_aspect = true;
  auto& stick = o.add_component<Joystick>();
  stick.binding = std::move(binding);
  // The knob spans the middle 45% of the base, so it scales with it.
  Image& knob = image(o, "Knob", Placement{{0.275f, 0.275f}, {0.725f, 0.725f}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
                      "circle", Color{1, 1, 1, 0.55f});
  // The stick needs this reference to its knob, which is a separate child object.
  stick.knob = knob.game_object().ref();
  return stick;
}

TouchButton& touch_button(Parent parent, std::string name, const Placement& rect, std::string label,
                          ControlBinding binding) {
  GameObject& o = element(parent, std::move(name), rect);
  auto& face = o.add_component<Panel>();
  face.color = Color{1, 1, 1, 0.14f};
  // Far larger than any button needs, so the ends come out fully round: a face 100 high gets a
  // radius of 50.
  face.corner_radius = Theme::radius_pill;
  face.border_color = Color{1, 1, 1, 0.35f};
  face.border_width = Theme::border_width;
  auto& b = o.add_component<TouchButton>();
  b.binding = std::move(binding);
  Text& l = text(o, "Label", Placement::fill(), std::move(label), Theme::font_button, Theme::text);
  l.bold = true;
  return b;
}

DragArea& drag_area(Parent parent, std::string name, const Placement& rect) {
  return element(parent, std::move(name), rect).add_component<DragArea>();
}

namespace {
// Common part of vstack, hstack and grid, which differ in direction and in the few fields they set
// afterwards.
LayoutGroup& group(Parent parent, std::string name, const Placement& rect, LayoutDirection dir,
                   float spacing, Margins padding) {
  auto& g = element(parent, std::move(name), rect).add_component<LayoutGroup>();
  g.direction = dir;
  g.spacing = spacing;
  g.padding = padding;
  return g;
}
}  // namespace

LayoutGroup& vstack(Parent parent, std::string name, const Placement& rect, float spacing, Margins padding) {
  return group(parent, std::move(name), rect, LayoutDirection::Vertical, spacing, padding);
}

LayoutGroup& hstack(Parent parent, std::string name, const Placement& rect, float spacing, Margins padding) {
  LayoutGroup& g = group(parent, std::move(name), rect, LayoutDirection::Horizontal, spacing, padding);
  // Centres children that are shorter than the row.
  g.v_align = VAlign::Middle;
  return g;
}

LayoutGroup& grid(Parent parent, std::string name, const Placement& rect, int columns, Vec2 cell_size,
                  float spacing, Margins padding) {
  LayoutGroup& g = group(parent, std::move(name), rect, LayoutDirection::Grid, spacing, padding);
  g.columns = columns;
  g.cell_size = cell_size;
  return g;
}

bool click(const Scene& scene, std::string_view name) {
  // Null when no shown object has the name, or when that object has no Button. A Toggle's name
  // therefore gives false here; use find<Toggle> and its own click().
  Button* b = find<Button>(scene, name);
  return b && b->click();
}

}  // namespace qb::platform::ui
