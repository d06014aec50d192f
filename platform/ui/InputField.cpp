/*
 * Edits one line of text kept as UTF-8 bytes, with a caret counted in code points. Typed and set
 * text passes through filter() and the limit; a real change then runs refresh() to update the
 * shown Text and placeholder before on_value_changed fires. Focus is shared with the UiSystem:
 * focus() and end_edit() ask it to move the focus, and the field that loses it ends its edit
 * through finish_edit().
 */
#include "platform/ui/InputField.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/input/Utf8.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace qb::platform {

std::string InputField::filter(std::string_view in) const {
  std::string s = utf8::sanitize(in);
  if (content_type != ContentType::Standard) {
    const bool digits_only = content_type == ContentType::Integer;
    std::erase_if(s, [&](char c) {
      const auto u = static_cast<unsigned char>(c);
      // For Alphanumeric, bytes from 0x80 up are dropped whatever the locale says, so no part of a
      // multi-byte character stays.
      return digits_only ? !std::isdigit(u) : !std::isalnum(u) || u >= 0x80;
    });
  }
  if (uppercase) {
    for (char& c : s) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return s;
}

void InputField::set_text(std::string_view text) {
  std::string s = filter(text);
  if (character_limit > 0) s = utf8::truncate(s, static_cast<size_t>(character_limit));
  // The caret goes to the end even when the text turns out unchanged.
  caret_ = utf8::length(s);
  if (s == text_) return;
  text_ = std::move(s);
  refresh();
  on_value_changed.invoke(text_);
}

bool InputField::type_text(std::string_view utf8_text) {
  if (destroyed() || !is_interactable()) return false;
  // Focusing puts the caret at the end, so it must come before the insertion.
  if (!focused_) focus();
  std::string add = filter(utf8_text);
  if (character_limit > 0) {
    const size_t have = utf8::length(text_);
    // With a limit lowered below the current length the unsigned subtraction would wrap, so room
    // is 0 then.
    const size_t room = have >= static_cast<size_t>(character_limit)
                            ? 0
                            : static_cast<size_t>(character_limit) - have;
    add = utf8::truncate(add, room);
  }
  if (add.empty()) return true;
  text_.insert(utf8::byte_offset(text_, caret_), add);
  caret_ += utf8::length(add);
  refresh();
  on_value_changed.invoke(text_);
  return true;
}

void InputField::backspace() {
  if (caret_ == 0 || !is_interactable()) return;
  // With "aé" and the caret at 2 the offsets are 1 and 3, so both bytes of é go.
  const size_t from = utf8::byte_offset(text_, caret_ - 1);
  const size_t to = utf8::byte_offset(text_, caret_);
  text_.erase(from, to - from);
  --caret_;
  refresh();
  on_value_changed.invoke(text_);
}

void InputField::delete_forward() {
  if (caret_ >= utf8::length(text_) || !is_interactable()) return;
  const size_t from = utf8::byte_offset(text_, caret_);
  const size_t to = utf8::byte_offset(text_, caret_ + 1);
  text_.erase(from, to - from);
  refresh();
  on_value_changed.invoke(text_);
}

void InputField::set_caret_position(size_t position) { caret_ = std::min(position, utf8::length(text_)); }

void InputField::move_caret(int delta) {
  // Signed arithmetic keeps a step past the start at 0: caret 2 and delta -5 give -3, then 0.
  const auto moved = static_cast<long long>(caret_) + delta;
  set_caret_position(static_cast<size_t>(std::max(0LL, moved)));
}

void InputField::focus() {
  if (destroyed() || !is_interactable()) return;
  caret_ = utf8::length(text_);
  if (focused_) return;
  if (UiSystem* ui = device().subsystem<UiSystem>()) {
    ui->set_focus(this);
  } else {
    set_focused(true);
  }
}

void InputField::set_focused(bool focused) {
  // A repeated focus must stop here, or the focus border would be saved as the normal one.
  if (focused == focused_) return;
  focused_ = focused;
  if (Panel* p = game_object().get_component<Panel>()) {
    if (focused) unfocused_border_ = p->border_color;
    p->border_color = focused ? focused_border : unfocused_border_;
  }
}

void InputField::end_edit() {
  if (!focused_) return;
  UiSystem* ui = device().subsystem<UiSystem>();
  if (ui && ui->focused_field() == this) {
    ui->set_focus(nullptr);  // calls finish_edit
  } else {
    finish_edit();
  }
}

void InputField::finish_edit() {
  // The flag is cleared before listeners run, so a listener that calls end_edit() doesn't end the
  // edit twice.
  if (!focused_) return;
  set_focused(false);
  on_end_edit.invoke(text_);
}

void InputField::on_disable() {
  Selectable::on_disable();
  set_focused(false);  // hidden mid-edit: the edit is dropped, not ended
  if (UiSystem* ui = device().subsystem<UiSystem>(); ui && ui->focused_field() == this) {
    ui->forget_focus();
  }
}

void InputField::pointer_up(Vec2, bool released_inside) {
  if (released_inside) focus();
}

void InputField::refresh() {
  if (Text* t = text_component.get()) t->text = text_;
  if (Text* p = placeholder_component.get()) {
    p->text = placeholder;
    if (p->game_object().active_self() != text_.empty()) p->game_object().set_active(text_.empty());
  }
}

}  // namespace qb::platform
