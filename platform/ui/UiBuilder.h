#pragma once
// Scene-building helpers: one call per element, each creating a named object under a parent with
// its RectTransform, graphics and behaviour already wired and themed. Scripted play finds elements
// by these names, so name them after the fields that hold them.
//
//   auto& root = ui::canvas(scene, "MenuCanvas");
//   ui::panel(root, "Background", Placement::fill(), Theme::background, 0);
//   ui::title(root, "Title", Placement::top(120, 80), "Party time");
//   auto& list = ui::vstack(root, "Buttons", Placement::centered(560, 600));
//   ui::button(list, "PlayButton", Placement::sized(0, Theme::button_height), "Play", [&] { ... });
#include <functional>
#include <string>
#include <string_view>

// The elements come with the builder, so one include gives a scene builder everything.
#include "platform/engine/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonStyle.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/DragArea.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/LayoutFlex.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Placement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/TouchButton.h"

namespace qb::platform {

class Scene;

namespace ui {

// Where a new element goes: an object, or the object of any component of it.
struct Parent {
  GameObject* object;
  Parent(GameObject& o) : object(&o) {}  // NOLINT: implicit on purpose, for concise building
  Parent(const Component& c) : object(&c.game_object()) {}  // NOLINT
};

// A screen-space UI root covering the screen; later sort orders draw on top.
Canvas& canvas(Scene& scene, std::string name, int sort_order = 0);
// An empty element (a group to place, show or hide together).
GameObject& element(Parent parent, std::string name, const Placement& rect);

Panel& panel(Parent parent, std::string name, const Placement& rect, Color color = Theme::surface,
             float corner_radius = Theme::radius);
// A raised surface: a large-radius panel with a soft shadow.
Panel& card(Parent parent, std::string name, const Placement& rect, Color color = Theme::surface);
// A full-screen dimming layer that swallows taps (under popups).
Panel& scrim(Parent parent, std::string name, Color color = Theme::scrim);

Image& image(Parent parent, std::string name, const Placement& rect, std::string sprite,
             Color color = Color{1, 1, 1, 1}, bool preserve_aspect = true);

Text& text(Parent parent, std::string name, const Placement& rect, std::string text,
           float size = Theme::font_body, Color color = Theme::text, HAlign align = HAlign::Center);
// A bold screen title.
Text& title(Parent parent, std::string name, const Placement& rect, std::string text,
            Color color = Theme::text);
// Text that shrinks to fit its rect (names, long labels), between min_size and `size`.
Text& fitted_text(Parent parent, std::string name, const Placement& rect, std::string text,
                  float size = Theme::font_body, Color color = Theme::text,
                  float min_size = Theme::font_caption);

// A button with a Panel fill, an optional shadow and a "Label" child Text.
Button& button(Parent parent, std::string name, const Placement& rect, std::string label,
               std::function<void()> on_click = {}, const ButtonStyle& style = ButtonStyle::primary());
// A one-line text field with "Text" and "Placeholder" children.
InputField& input(Parent parent, std::string name, const Placement& rect, std::string placeholder,
                  int character_limit = 0);
// A check box ("Box" with a "Check" mark) and a "Label" to its right.
Toggle& toggle(Parent parent, std::string name, const Placement& rect, std::string label,
               bool is_on = false, std::function<void(bool)> on_change = {});
// An on-screen stick: a round base and a "Knob" child that follows the drag.
Joystick& joystick(Parent parent, std::string name, const Placement& rect,
                   JoystickBinding binding = {"Horizontal", "Vertical"});
// An on-screen hold button with a round look and a "Label" child.
TouchButton& touch_button(Parent parent, std::string name, const Placement& rect, std::string label,
                          ControlBinding binding = {});

// An invisible area whose drags feed Input::drag_axis(name, ...).
DragArea& drag_area(Parent parent, std::string name, const Placement& rect);

// Groups that place their children: a vertical list, a horizontal row, a grid of cells.
LayoutGroup& vstack(Parent parent, std::string name, const Placement& rect,
                    float spacing = Theme::space_m, Margins padding = {});
LayoutGroup& hstack(Parent parent, std::string name, const Placement& rect,
                    float spacing = Theme::space_m, Margins padding = {});
LayoutGroup& grid(Parent parent, std::string name, const Placement& rect, int columns,
                  Vec2 cell_size = Vec2{0.0f}, float spacing = Theme::space_m, Margins padding = {});

// --- scripted play -----------------------------------------------------------------------------
// The component T on the shown object named `name`, or nullptr.
template <class T>
T* find(const Scene& scene, std::string_view name);
// Clicks the shown button named `name` as a tap would; false when there is none or it cannot be
// clicked.
bool click(const Scene& scene, std::string_view name);

// Lets an element of a stack take a share of the space its fixed siblings leave.
template <class T>
T& flex(T& element, float weight = 1.0f) {
  GameObject& o = *Parent(element).object;
  o.add_component<LayoutFlex>().weight = weight;
  return element;
}

}  // namespace ui
}  // namespace qb::platform

#include "platform/engine/Scene.h"

template <class T>
T* qb::platform::ui::find(const Scene& scene, std::string_view name) {
  GameObject* o = scene.find_active(name);
  return o ? o->get_component<T>() : nullptr;
}
