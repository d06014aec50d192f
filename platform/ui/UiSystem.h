#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Subsystem.h"
#include "platform/input/Registration.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Rect.h"

namespace qb::platform {

class Canvas;
class Device;
class GameObject;
class Input;
class InputField;
class RectTransform;
class Selectable;

// One graphic to draw, in draw order, with everything the drawing layer needs resolved.
struct UiDrawItem {
  const Graphic* graphic = nullptr;   // a Panel, Image or Text (see graphic->kind())
  const RectTransform* rect_transform = nullptr;
  Rect rect;                          // screen reference units, visual offsets and scales applied
  Color color;                        // the graphic's colour with state tints and group alpha applied
  int canvas_sort_order = 0;
  float alpha = 1.0f;                 // the fade applied to it (groups, disabled content), [0, 1]
};

// The UI of a device: routes the pointer and the keyboard to UI elements, keeps layouts current,
// and lists what to draw.
//
// Frame placement: on_input (after Input's, which must be added to the device first) lays out
// groups, then walks the frame's events in order: a pointer down presses the topmost UI target
// under it; moves drag the pressed element; an up over the same element clicks it (buttons,
// toggles) or focuses it (input fields). Text and editing keys go to the focused input field.
// on_after_routines lays groups out again so drawing sees this frame's changes.
//
// Targets: the topmost element (last canvas, last sibling, children over parents) whose rect holds
// the point and that is a Selectable or a Graphic with raycast_target. A hit on a plain graphic
// goes to the nearest Selectable above it (a label inside a button presses the button); with none,
// the hit still blocks the pointer from the world.
class UiSystem : public Subsystem {
 public:
  explicit UiSystem(Device& device);
  ~UiSystem() override;

  // The topmost UI target under `screen`, or nullptr when the point is over no UI.
  GameObject* hit_test(Vec2 screen) const;
  // The Selectable a press at `screen` goes to (nullptr: none, though UI may still block).
  Selectable* selectable_at(Vec2 screen) const;

  // The screen in reference units (the canvas every root is laid out in).
  Vec2 screen_size() const;

  // Active canvases in draw order.
  std::vector<Canvas*> canvases() const;
  // Everything to draw this frame, back to front.
  std::vector<UiDrawItem> draw_list() const;
  void for_each_draw_item(const std::function<void(const UiDrawItem&)>& fn) const;

  InputField* focused_field() const;
  // Moves the keyboard focus (ending the previous field's edit); nullptr clears it.
  void set_focus(InputField* field);
  // Drops the focus without ending an edit (the field was hidden).
  void forget_focus() { focused_.reset(); }
  Selectable* pressed() const;

  // Called by Canvas as it is enabled and disabled.
  void add_canvas(Canvas& canvas);
  void remove_canvas(const Canvas& canvas);

  // Lays out every active LayoutGroup, outer groups first.
  void update_layouts();

  void on_input(Device& device) override;
  void on_after_routines(Device& device) override;
  void on_scene_unloading(Device& device, Scene& scene) override;
  void on_scene_unloaded(Device& device) override;
  void on_scene_loaded(Device& device, Scene& scene) override;

 private:
  void press(Vec2 p);
  void drag(Vec2 p);
  void release(Vec2 p);
  void key(const std::string& name);

  Device* device_;
  Input* input_;
  Registration hit_test_registration_;
  Ref<Selectable> pressed_;
  Ref<InputField> focused_;
  std::vector<Ref<Canvas>> canvases_;  // enabled ones, in the order they were enabled
};

}  // namespace qb::platform
