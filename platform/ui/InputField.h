#pragma once
#include <string>
#include <string_view>

#include "platform/engine/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiEvent.h"

namespace qb::platform {

class Text;
class UiSystem;

enum class ContentType {
  Standard,      // any printable text on one line
  Alphanumeric,  // ASCII letters and digits (party codes)
  Integer,       // ASCII digits
};

// A one-line text box. A tap focuses it; while focused, typed text goes in at the caret,
// backspace deletes before it, and return (or a tap elsewhere) ends the edit. Everything that
// reaches the text is filtered: invalid UTF-8 and control characters never get in, and the
// character limit counts code points, so a multi-byte character is never cut in half.
class InputField : public Selectable {
 public:
  std::string placeholder;             // shown while the field is empty
  int character_limit = 0;             // code points; 0 = no limit
  ContentType content_type = ContentType::Standard;
  bool uppercase = false;              // ASCII letters are raised as they are typed
  Ref<Text> text_component;            // shows the text (set by the builder)
  Ref<Text> placeholder_component;     // shows `placeholder`, hidden while there is text
  Color focused_border = Theme::primary;  // border of the field's Panel while focused
  UiEvent<const std::string&> on_value_changed;
  UiEvent<const std::string&> on_end_edit;

  const std::string& text() const { return text_; }
  // Replaces the text (filtered and cut to the limit); listeners hear only of a real change.
  void set_text(std::string_view text);
  // Types as the keyboard would, at the caret, focusing the field first. Returns false and does
  // nothing when the field is hidden or not interactable.
  bool type_text(std::string_view utf8);
  void backspace();       // deletes the code point before the caret
  void delete_forward();  // deletes the code point after it
  size_t caret_position() const { return caret_; }  // code points from the start
  void set_caret_position(size_t position);
  void move_caret(int delta);

  bool focused() const { return focused_; }
  // Focuses this field (ending the edit of any other); the caret goes to the end.
  void focus();
  // Unfocuses and tells on_end_edit listeners; nothing when not focused.
  void end_edit();

  void on_enable() override { refresh(); }
  void on_disable() override;

 protected:
  void pointer_up(Vec2, bool released_inside) override;

 private:
  friend class UiSystem;
  std::string filter(std::string_view in) const;
  void refresh();
  void finish_edit();  // the focus is already moved: clear the flag and notify
  void set_focused(bool focused);  // the flag and the focus look

  Color unfocused_border_{0, 0, 0, 0};

  std::string text_;
  size_t caret_ = 0;
  bool focused_ = false;
};

}  // namespace qb::platform
