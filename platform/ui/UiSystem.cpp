/*
 * Finds the UI element under a point, turns a frame's input events into presses, drags, releases
 * and text edits, and flattens the active canvases into draw items. Hit testing and drawing walk
 * the same object trees and share classify and resolve, so both see the same rects; hit testing
 * goes through siblings and canvases in the reverse of draw order. The pressed element, the
 * focused field and the canvases are held as Refs and looked up again at each use, because they
 * can be destroyed between events. Input has to be on the device first, since the constructor
 * looks it up and on_input reads its events for the current frame.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <string_view>

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"

namespace qb::platform {
namespace {

// What the UI walks need to know about an element, gathered in one pass over its components.
struct Parts {
  // The defaults describe an element without UI components: it passes its parent's space on,
  // blocks nothing by itself and leaves alpha unchanged.
  const RectTransform* rect = nullptr;
  bool canvas = false;
  bool blocks_raycasts = true;
  float alpha = 1.0f;                   // product of its enabled CanvasGroups
  bool raycast_target = false;          // an enabled Selectable, or a graphic that catches rays
  Selectable* selectable = nullptr;     // the first enabled one
};

// Gives null for destroyed components and for those that are not UI. Callers then switch on
// ui_part() and use static_cast, so a part must report the kind that matches its real type.
UiPart* as_part(const std::shared_ptr<Component>& c) {
  return c->destroyed() ? nullptr : dynamic_cast<UiPart*>(c.get());
}

// Takes the first RectTransform and the first enabled Selectable, but combines the enabled
// CanvasGroups: two groups with alpha 0.5 give 0.25, and one group with blocks_raycasts off is
// enough to let rays through.
Parts classify(const GameObject& o) {
  Parts p;
  for (const auto& c : o.components()) {
    UiPart* part = as_part(c);
    if (!part) continue;
    switch (part->ui_part()) {
      case UiPartKind::RectTransform:
        if (!p.rect) p.rect = static_cast<const RectTransform*>(part);
        break;
      case UiPartKind::Canvas:
        p.canvas = true;
        break;
      case UiPartKind::CanvasGroup:
        if (const auto* g = static_cast<const CanvasGroup*>(part); g->enabled()) {
          p.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
          p.blocks_raycasts = p.blocks_raycasts && g->blocks_raycasts;
        }
        break;
      case UiPartKind::Graphic:
        if (part->enabled() && static_cast<const Graphic*>(part)->raycast_target) p.raycast_target = true;
        break;
      case UiPartKind::Selectable:
        if (part->enabled()) {
          p.raycast_target = true;
          if (!p.selectable) p.selectable = static_cast<Selectable*>(part);
        }
        break;
      case UiPartKind::Layout:
        break;
    }
  }
  return p;
}

// The layout rect and visual map an element passes to its children, resolved top-down so a walk
// over a tree costs one step per element.
struct Space {
  Rect layout;
  RectTransform::VisualMap map;
};

// The element's own space; without a RectTransform it passes `parent` on.
Space resolve(const Parts& parts, const Space& parent, const Rect& screen) {
  // A canvas starts again from the whole screen with a fresh map, so a nested canvas ignores the
  // rect and scale of the elements around it.
  const Space outer = parts.canvas ? Space{screen, {}} : parent;
  if (!parts.rect) return outer;
  Space own;
  own.layout = parts.rect->rect_in(outer.layout);
  own.map = RectTransform::compose(outer.map, parts.rect->local_map(own.layout));
  return own;
}

// Depth-first search that tries the last sibling first and children before their parent, so the
// first hit is the element drawn last. An inactive element, or one whose group lets rays through,
// cuts off its whole subtree. Children are tried even when the point is outside the parent's rect,
// so a child that sticks out can still be hit.
GameObject* topmost_at(GameObject& o, Vec2 p, const Space& parent, const Rect& screen) {
  if (!o.active_self()) return nullptr;
  const Parts parts = classify(o);
  if (!parts.blocks_raycasts) return nullptr;
  const Space own = resolve(parts, parent, screen);
  const auto& children = o.transform().children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (GameObject* hit = topmost_at((*it)->game_object(), p, own, screen)) return hit;
  }
  if (!parts.rect || !parts.raycast_target) return nullptr;
  return own.map.apply(own.layout).contains(p) ? &o : nullptr;
}

int depth_of(const GameObject& o) {
  int d = 0;
  for (const Transform* t = o.transform().parent(); t; t = t->parent()) ++d;
  return d;
}

using FieldKey = void (*)(InputField&);
// Built once, on first use. Names absent from the table do nothing in key(); printable characters
// arrive separately as Text events.
const std::map<std::string_view, FieldKey>& editing_keys() {
  static const std::map<std::string_view, FieldKey> keys = {
      {"backspace", [](InputField& f) { f.backspace(); }},
      {"delete", [](InputField& f) { f.delete_forward(); }},
      {"return", [](InputField& f) { f.end_edit(); }},
      {"enter", [](InputField& f) { f.end_edit(); }},
      {"keypad enter", [](InputField& f) { f.end_edit(); }},
      {"escape", [](InputField& f) { f.end_edit(); }},
      {"left", [](InputField& f) { f.move_caret(-1); }},
      {"right", [](InputField& f) { f.move_caret(1); }},
      {"home", [](InputField& f) { f.set_caret_position(0); }},
      {"end", [](InputField& f) { f.set_caret_position(static_cast<size_t>(-1)); }},
  };
  return keys;
}

// Scales a subtree about a point (the pressed look of a button).
RectTransform::VisualMap scaled_about(const RectTransform::VisualMap& outer, Vec2 center, float s) {
  // The offset keeps the centre in place: with centre 200 and s 0.5 it is 100, and 0.5 * 200 + 100
  // is 200 again. The result applies this map first and `outer` second, so a shrunken button
  // inside another shrunken element gets both scales.
  const RectTransform::VisualMap local{Vec2{s}, center - s * center};
  return {outer.scale * local.scale, outer.offset + outer.scale * local.offset};
}

}  // namespace

// Without Input a debug build stops at the assert, while a release build logs the error and
// on_input returns early; layout and drawing still work. The registered test captures `this` and
// counts a hit on any raycast target as UI, whether or not it has a Selectable.
UiSystem::UiSystem(Device& device) : device_(&device), input_(device.subsystem<Input>()) {
  assert(input_ && "add the Input subsystem to the device before the UiSystem");
  if (!input_) {
    device.log().error("the UiSystem needs an Input subsystem added before it; UI input is off");
    return;
  }
  hit_test_registration_ = input_->add_ui_hit_test([this](Vec2 p) { return hit_test(p) != nullptr; });
}

UiSystem::~UiSystem() = default;

void UiSystem::add_canvas(Canvas& canvas) { canvases_.push_back(canvas.ref<Canvas>()); }

void UiSystem::remove_canvas(const Canvas& canvas) {
  // References to canvases that are already destroyed are dropped along the way.
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

std::vector<Canvas*> UiSystem::canvases() const {
  std::vector<Canvas*> out;
  for (const Ref<Canvas>& ref : canvases_) {
    Canvas* c = ref.get();
    if (!c || !c->is_active_and_enabled()) continue;
    const Transform* parent = c->transform().parent();
    // A nested canvas is reached by the walk from its outer canvas, so listing it here as well
    // would draw it twice.
    if (parent && parent->game_object().get_component_in_parent<Canvas>()) continue;  // nested
    out.push_back(c);
  }
  // Canvases with equal sort_order keep the order in which they were enabled, hence the stable
  // sort.
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
  return out;
}

Vec2 UiSystem::screen_size() const { return device_->screen_size(); }

GameObject* UiSystem::hit_test(Vec2 screen) const {
  const auto list = canvases();
  const Vec2 size = device_->screen_size();
  const Rect full{0, 0, size.x, size.y};
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (GameObject* hit = topmost_at((*it)->game_object(), screen, Space{full, {}}, full)) return hit;
  }
  return nullptr;
}

// Climbs from the hit element to the nearest enabled Selectable, looking no further than the first
// canvas. It may return one that is not interactable; press() checks that, so a locked button
// still covers what lies behind it.
Selectable* UiSystem::selectable_at(Vec2 screen) const {
  for (GameObject* o = hit_test(screen); o;
       o = o->transform().parent() ? &o->transform().parent()->game_object() : nullptr) {
    const Parts parts = classify(*o);
    if (parts.selectable) return parts.selectable;
    if (parts.canvas) break;
  }
  return nullptr;
}

void UiSystem::for_each_draw_item(const std::function<void(const UiDrawItem&)>& fn) const {
  struct Walker {
    const std::function<void(const UiDrawItem&)>& fn;
    Rect screen;
    int sort_order;
    // `extra` is the pressed-button shrink applied on top of the layout.
    void visit(const GameObject& o, const Space& parent, float alpha,
               const RectTransform::VisualMap& extra) const {
      if (!o.active_self()) return;
      const Parts parts = classify(o);
      // Group alpha multiplies down the tree: a 0.5 group inside another 0.5 group draws at 0.25.
      alpha *= parts.alpha;
      const Space own = resolve(parts, parent, screen);
      const Selectable* sel = parts.selectable;
      RectTransform::VisualMap map = extra;
      float child_alpha = alpha;
      if (parts.rect) {
        const Rect drawn = own.map.apply(own.layout);
        // The pressed scale applies to the element and its subtree, but content_alpha goes into
        // child_alpha alone. A disabled button thus fades its label, while its own panel shows the
        // disabled state through fill_color.
        if (sel) {
          if (const float s = sel->draw_scale(); s != 1.0f) map = scaled_about(extra, drawn.center(), s);
          child_alpha *= sel->content_alpha();
        }
        const Rect r = map.apply(drawn);
        for (const auto& c : o.components()) {
          const UiPart* part = as_part(c);
          if (!part || part->ui_part() != UiPartKind::Graphic || !part->enabled()) continue;
          const auto& g = static_cast<const Graphic&>(*part);
          Color color = g.color;
          // Panels take the state colour; texts and images on the same element keep their own.
          if (sel && g.kind() == GraphicKind::Panel) color = sel->fill_color(color);
          color.a *= alpha;
          fn(UiDrawItem{&g, parts.rect, r, color, sort_order, alpha});
        }
      }
      for (const Transform* child : o.transform().children()) {
        visit(child->game_object(), own, child_alpha, map);
      }
    }
  };
  const Vec2 size = device_->screen_size();
  const Rect full{0, 0, size.x, size.y};
  for (const Canvas* c : canvases()) {
    Walker{fn, full, c->sort_order}.visit(c->game_object(), Space{full, {}}, 1.0f, {});
  }
}

std::vector<UiDrawItem> UiSystem::draw_list() const {
  std::vector<UiDrawItem> out;
  for_each_draw_item([&](const UiDrawItem& item) { out.push_back(item); });
  return out;
}

InputField* UiSystem::focused_field() const { return focused_.get(); }
Selectable* UiSystem::pressed() const { return pressed_.get(); }

// focused_ already names the new field before either field is called, so code run by those calls
// sees the new focus. Setting the same field again returns early and leaves its edit running.
void UiSystem::set_focus(InputField* field) {
  InputField* previous = focused_.get();
  if (previous == field) return;
  focused_ = field ? field->ref<InputField>() : Ref<InputField>{};
  if (field) field->set_focused(true);
  if (previous) previous->finish_edit();
}

void UiSystem::update_layouts() {
  if (!device_->scene()) return;
  auto groups = device_->scene()->find_components<LayoutGroup>();
  std::erase_if(groups, [](const LayoutGroup* g) { return !g->enabled(); });
  // Outer groups go first because they set the rects in which inner groups place their children.
  // Groups at equal depth keep the order in which the scene lists them.
  std::stable_sort(groups.begin(), groups.end(), [](const LayoutGroup* a, const LayoutGroup* b) {
    return depth_of(a->game_object()) < depth_of(b->game_object());
  });
  for (LayoutGroup* g : groups) g->apply();
}

void UiSystem::on_input([[maybe_unused]] Device& device) {
  if (!input_) return;
  assert(input_->frame() == device.time().frame_count &&
         "the Input subsystem must be added to the device before the UiSystem");
  // Layout comes first so that the events below are tested against current rects. A pointer down
  // and up in the same frame are both handled, in order, and make a full click.
  update_layouts();
  for (const InputEvent& e : input_->events()) {
    switch (e.kind) {
      case InputEventKind::PointerDown:
        press(e.position);
        break;
      case InputEventKind::PointerMove:
        drag(e.position);
        break;
      case InputEventKind::PointerUp:
        release(e.position);
        break;
      case InputEventKind::KeyDown:
        key(e.value);
        break;
      case InputEventKind::Text:
        if (InputField* f = focused_.get()) f->type_text(e.value);
        break;
      case InputEventKind::KeyUp:
        break;
    }
  }
}

void UiSystem::press(Vec2 p) {
  Selectable* hit = selectable_at(p);
  // Held as a Ref because end_edit below may run listeners that destroy the element that was hit;
  // target.get() then gives null and no press begins.
  Ref<Selectable> target = hit ? hit->ref<Selectable>() : Ref<Selectable>{};
  if (InputField* f = focused_.get(); f && f != hit) f->end_edit();
  // A second pointer down without an up in between cancels the earlier press, so it cannot click
  // later.
  if (pressed_) pressed_->cancel_press();
  pressed_.reset();
  if (Selectable* s = target.get(); s && s->is_interactable()) {
    pressed_ = target;
    s->begin_press(p);
  }
}

void UiSystem::drag(Vec2 p) {
  // The flag tells the element whether the pointer is still over it, so it can drop its pressed
  // look when dragged off and take it back on return.
  if (Selectable* s = pressed_.get()) s->drag_press(p, selectable_at(p) == s);
}

void UiSystem::release(Vec2 p) {
  // Cleared before end_press, so listeners run by the click already find nothing pressed.
  Ref<Selectable> target = pressed_;
  pressed_.reset();
  if (Selectable* s = target.get()) s->end_press(p, selectable_at(p) == s);
}

void UiSystem::key(const std::string& name) {
  InputField* f = focused_.get();
  if (!f) return;
  const auto& keys = editing_keys();
  if (auto it = keys.find(name); it != keys.end()) it->second(*f);
}

void UiSystem::on_after_routines(Device&) { update_layouts(); }

// Both references go before the scene's objects do, and without ending the edit, so no edit
// listener is run from here during the unload.
void UiSystem::on_scene_unloading(Device&, Scene&) {
  pressed_.reset();
  focused_.reset();
}

void UiSystem::on_scene_unloaded(Device&) { canvases_.clear(); }

void UiSystem::on_scene_loaded(Device&, Scene&) { update_layouts(); }

}  // namespace qb::platform
