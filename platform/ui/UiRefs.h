#pragma once
// Small helpers over editor-set references to panels, texts and fields: an unset or destroyed
// reference is a no-op, so a scene without one of the optional panels still runs.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace qb::platform {

inline void show(const Ref<GameObject>& panel) {
  if (auto* p = panel.get()) p->set_active(true);
}
inline void hide(const Ref<GameObject>& panel) {
  if (auto* p = panel.get()) p->set_active(false);
}
inline bool shown(const Ref<GameObject>& panel) {
  auto* p = panel.get();
  return p && p->active_in_hierarchy();
}
inline void set_text(const Ref<Text>& t, std::string value) {
  if (auto* p = t.get()) p->text = std::move(value);
}
inline std::string text_of(const Ref<Text>& t) {
  auto* p = t.get();
  return p ? p->text : std::string{};
}
inline std::string text_of(const Ref<InputField>& f) {
  auto* p = f.get();
  return p ? p->text() : std::string{};
}
inline void set_interactable(const Ref<Button>& b, bool on) {
  if (auto* p = b.get()) p->interactable = on;
}

// Length of a text in UTF-16 code units, the way the nickname rule counts characters.
int text_units(const std::string& utf8);

}  // namespace qb::platform
