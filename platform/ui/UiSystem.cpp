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

bool blocks_raycasts(const GameObject& o) {
  for (const CanvasGroup* g : o.get_components<CanvasGroup>()) {
    if (g->enabled() && !g->blocks_raycasts) return false;
  }
  return true;
}

float group_alpha(const GameObject& o) {
  float a = 1.0f;
  for (const CanvasGroup* g : o.get_components<CanvasGroup>()) {
    if (g->enabled()) a *= std::clamp(g->alpha, 0.0f, 1.0f);
  }
  return a;
}

bool is_raycast_target(const GameObject& o) {
  for (const Selectable* s : o.get_components<Selectable>()) {
    if (s->enabled()) return true;
  }
  for (const Graphic* g : o.get_components<Graphic>()) {
    if (g->enabled() && g->raycast_target) return true;
  }
  return false;
}

GameObject* topmost_at(GameObject& o, Vec2 p) {
  if (!o.active_self() || !blocks_raycasts(o)) return nullptr;
  const auto& children = o.transform().children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (GameObject* hit = topmost_at((*it)->game_object(), p)) return hit;
  }
  if (!is_raycast_target(o)) return nullptr;
  const auto* rt = o.get_component<RectTransform>();
  return rt && rt->screen_rect().contains(p) ? &o : nullptr;
}

int depth_of(const GameObject& o) {
  int d = 0;
  for (const Transform* t = o.transform().parent(); t; t = t->parent()) ++d;
  return d;
}

using FieldKey = void (*)(InputField&);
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
  const RectTransform::VisualMap local{Vec2{s}, center - s * center};
  return {outer.scale * local.scale, outer.offset + outer.scale * local.offset};
}

}  // namespace

UiSystem::UiSystem(Device& device) : device_(&device), input_(device.subsystem<Input>()) {
  assert(input_ && "add the Input subsystem to the device before the UiSystem");
  if (!input_) {
    device.log().error("the UiSystem needs an Input subsystem added before it; UI input is off");
    return;
  }
  hit_test_registration_ = input_->add_ui_hit_test([this](Vec2 p) { return hit_test(p) != nullptr; });
}

UiSystem::~UiSystem() = default;

std::vector<Canvas*> UiSystem::canvases() const {
  std::vector<Canvas*> out;
  if (!device_->scene()) return out;
  for (Canvas* c : device_->scene()->find_components<Canvas>()) {
    if (!c->enabled()) continue;
    const Transform* parent = c->transform().parent();
    if (parent && parent->game_object().get_component_in_parent<Canvas>()) continue;  // nested
    out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
  return out;
}

GameObject* UiSystem::hit_test(Vec2 screen) const {
  const auto list = canvases();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (GameObject* hit = topmost_at((*it)->game_object(), screen)) return hit;
  }
  return nullptr;
}

Selectable* UiSystem::selectable_at(Vec2 screen) const {
  for (GameObject* o = hit_test(screen); o;
       o = o->transform().parent() ? &o->transform().parent()->game_object() : nullptr) {
    for (Selectable* s : o->get_components<Selectable>()) {
      if (s->enabled()) return s;
    }
    if (o->get_component<Canvas>()) break;
  }
  return nullptr;
}

void UiSystem::for_each_draw_item(const std::function<void(const UiDrawItem&)>& fn) const {
  struct Walker {
    const std::function<void(const UiDrawItem&)>& fn;
    int sort_order;
    void visit(const GameObject& o, float alpha, const RectTransform::VisualMap& extra) const {
      if (!o.active_self()) return;
      alpha *= group_alpha(o);
      const auto* rt = o.get_component<RectTransform>();
      const Button* button = o.get_component<Button>();
      if (button && !button->enabled()) button = nullptr;
      const Toggle* toggle = o.get_component<Toggle>();
      if (toggle && !toggle->enabled()) toggle = nullptr;
      RectTransform::VisualMap map = extra;
      float child_alpha = alpha;
      if (rt && button) {
        if (button->pressed()) {
          map = scaled_about(extra, rt->screen_rect().center(), button->style.pressed_scale);
        }
        if (button->visual_state() == VisualState::Disabled) {
          child_alpha *= button->style.disabled_content_alpha;
        }
      }
      if (rt) {
        const Rect r = map.apply(rt->screen_rect());
        for (const Graphic* g : o.get_components<Graphic>()) {
          if (!g->enabled()) continue;
          Color c = g->color;
          if (g->kind() == GraphicKind::Panel) {
            if (button) c = button->current_color();
            if (toggle) c = toggle->current_color();
          }
          c.a *= alpha;
          fn(UiDrawItem{g, rt, r, c, sort_order, alpha});
        }
      }
      for (const Transform* child : o.transform().children()) {
        visit(child->game_object(), child_alpha, map);
      }
    }
  };
  for (const Canvas* c : canvases()) {
    Walker{fn, c->sort_order}.visit(c->game_object(), 1.0f, {});
  }
}

std::vector<UiDrawItem> UiSystem::draw_list() const {
  std::vector<UiDrawItem> out;
  for_each_draw_item([&](const UiDrawItem& item) { out.push_back(item); });
  return out;
}

InputField* UiSystem::focused_field() const { return focused_.get(); }
Selectable* UiSystem::pressed() const { return pressed_.get(); }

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
  std::stable_sort(groups.begin(), groups.end(), [](const LayoutGroup* a, const LayoutGroup* b) {
    return depth_of(a->game_object()) < depth_of(b->game_object());
  });
  for (LayoutGroup* g : groups) g->apply();
}

void UiSystem::on_input(Device& device) {
  if (!input_) return;
  assert(input_->frame() == device.time().frame_count &&
         "the Input subsystem must be added to the device before the UiSystem");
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
  Ref<Selectable> target = hit ? hit->ref<Selectable>() : Ref<Selectable>{};
  if (InputField* f = focused_.get(); f && f != hit) f->end_edit();
  if (pressed_) pressed_->cancel_press();
  pressed_.reset();
  if (Selectable* s = target.get(); s && s->is_interactable()) {
    pressed_ = target;
    s->begin_press(p);
  }
}

void UiSystem::drag(Vec2 p) {
  if (Selectable* s = pressed_.get()) s->drag_press(p, selectable_at(p) == s);
}

void UiSystem::release(Vec2 p) {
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

void UiSystem::on_scene_unloading(Device&, Scene&) {
  pressed_.reset();
  focused_.reset();
}

void UiSystem::on_scene_loaded(Device&, Scene&) { update_layouts(); }

}  // namespace qb::platform
