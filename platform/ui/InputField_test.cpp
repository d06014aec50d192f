/*
 * Feeds taps, keys and text through the UI rig and checks what two fields keep, show and report.
 * Taps move the focus, frame() applies queued input, and direct calls on a field act at once. The
 * shared fixture records NameField's changes and ended edits; CodeField has no listeners.
 */
#include "platform/ui/InputField.h"

#include <gtest/gtest.h>

#include "platform/ui/UiTestRig.h"

namespace qb::platform {
namespace {

using testing::UiRig;

// A name field at (60..660, 200..296) and a code field below it.
struct Fields : UiRig, ::testing::Test {
  std::vector<std::string> changes;
  std::vector<std::string> ends;
  void SetUp() override {
    build([this](Scene& s) {
      auto& root = ui::canvas(s, "Canvas");
      InputField& name = ui::input(root, "NameField", Placement::at(Anchor::Top, {600, 96}, {0, 200}),
                                   "Your name", 5);
      name.on_value_changed.add_listener([this](const std::string& t) { changes.push_back(t); });
      name.on_end_edit.add_listener([this](const std::string& t) { ends.push_back(t); });
      InputField& code = ui::input(root, "CodeField", Placement::at(Anchor::Top, {600, 96}, {0, 400}),
                                   "Party code", 6);
      code.content_type = ContentType::Alphanumeric;
      code.uppercase = true;
    });
  }
  InputField& name() { return get<InputField>("NameField"); }
  // The 600 wide fields are centred on 720, giving x 60 to 660; CodeField covers y 400 to 496, and
  // kOff lies below both.
  static constexpr Vec2 kOnName{360, 250};
  static constexpr Vec2 kOnCode{360, 450};
  static constexpr Vec2 kOff{360, 1000};
};

TEST_F(Fields, TypingReachesOnlyTheFocusedFieldAndReturnEndsTheEdit) {
  input.text("lost");
  frame();
  EXPECT_EQ(name().text(), "") << "nothing is focused yet";

  tap(kOnName);
  EXPECT_TRUE(name().focused());
  EXPECT_EQ(ui.focused_field(), &name());
  // Four events before one frame must give four separate notifications, not one for the final
  // text.
  input.text("Jo");
  input.text("e");
  input.press_key("BackSpace");
  input.text("y");
  frame();
  EXPECT_EQ(name().text(), "Joy") << "events apply in the order they were fed";
  EXPECT_EQ(changes, (std::vector<std::string>{"Jo", "Joe", "Jo", "Joy"}));
  EXPECT_EQ(name().text_component->text, "Joy");
  EXPECT_FALSE(name().placeholder_component->game_object().active_self());

  input.press_key("return");
  frame();
  EXPECT_FALSE(name().focused());
  EXPECT_EQ(ends, std::vector<std::string>{"Joy"});
  input.text("!");
  frame();
  EXPECT_EQ(name().text(), "Joy");
}

TEST_F(Fields, TappingElsewhereOrAnotherFieldEndsTheEditOnce) {
  tap(kOnName);
  tap(kOnCode);
  EXPECT_EQ(ends.size(), 1u);
  EXPECT_TRUE(get<InputField>("CodeField").focused());
  EXPECT_FALSE(name().focused());
  tap(kOnName);
  tap(kOff);
  // Ending CodeField's edit isn't recorded: the two ends are NameField's, from tapping CodeField
  // and from tapping empty space.
  EXPECT_EQ(ends.size(), 2u);
  EXPECT_EQ(ui.focused_field(), nullptr);
  tap(kOff);
  EXPECT_EQ(ends.size(), 2u) << "no edit to end";
}

TEST_F(Fields, LimitCountsCodePointsAndBackspaceRemovesWholeOnes) {
  InputField& f = name();
  // Seven bytes but three code points, which leaves two of the limit of 5.
  EXPECT_TRUE(f.type_text("a\xC3\xA9\xF0\x9F\x8E\x88"));  // a, é, balloon emoji
  EXPECT_TRUE(f.focused()) << "typing focuses";
  // The literal is split because \xACd would be read as one hex escape.
  EXPECT_TRUE(f.type_text("bc\xE2\x82\xAC" "d"));  // only two more fit
  EXPECT_EQ(f.text(), "a\xC3\xA9\xF0\x9F\x8E\x88" "bc");
  EXPECT_EQ(f.caret_position(), 5u);
  f.backspace();
  f.backspace();
  f.backspace();
  EXPECT_EQ(f.text(), "a\xC3\xA9");
  // Three backspaces left the caret at 2; one step back puts the insertion between a and é, and
  // the caret after it at 2.
  f.move_caret(-1);
  f.type_text("\xE2\x82\xAC");
  EXPECT_EQ(f.text(), "a\xE2\x82\xAC\xC3\xA9") << "inserted at the caret";
  f.set_caret_position(0);
  f.backspace();  // nothing before the caret
  f.delete_forward();
  EXPECT_EQ(f.text(), "\xE2\x82\xAC\xC3\xA9");

  changes.clear();
  // Cut to five code points, the space included.
  f.set_text("a very long name");
  EXPECT_EQ(f.text(), "a ver");
  f.set_text("a ver");
  EXPECT_EQ(changes.size(), 1u) << "setting the same text is no change";
  f.set_text("");
  EXPECT_TRUE(f.placeholder_component->game_object().active_self());
}

TEST_F(Fields, UserTextIsFilteredBeforeItGetsIn) {
  InputField& code = get<InputField>("CodeField");
  struct Case {
    ContentType type;
    bool upper;
    const char* typed;
    const char* want;
  };
  // The é is dropped because both its bytes are outside ASCII; in the Standard case \x01, the
  // invalid \xFF and the newline go. The results fit CodeField's limit of 6, so only the filter
  // shortens them.
  const Case cases[] = {
      {ContentType::Alphanumeric, true, "ab-12 c\xC3\xA9", "AB12C"},
      {ContentType::Integer, false, "4x2\n7", "427"},
      {ContentType::Standard, false, "hi\x01\xFF\n!", "hi!"},
  };
  for (const Case& c : cases) {
    code.set_text("");
    code.content_type = c.type;
    code.uppercase = c.upper;
    code.type_text(c.typed);
    EXPECT_EQ(code.text(), c.want) << c.typed;
  }
}

TEST_F(Fields, HiddenOrLockedFieldsTakeNoTextAndHidingDropsTheFocus) {
  InputField& f = name();
  f.interactable = false;
  EXPECT_FALSE(f.type_text("x"));
  tap(kOnName);
  EXPECT_FALSE(f.focused());
  f.interactable = true;
  tap(kOnName);
  // No frame runs before the checks, so hiding must drop both the field's flag and the UiSystem's
  // pointer at once.
  f.game_object().set_active(false);
  EXPECT_FALSE(f.focused());
  EXPECT_EQ(ui.focused_field(), nullptr);
  EXPECT_TRUE(ends.empty()) << "hiding drops the edit without ending it";
  EXPECT_FALSE(f.type_text("x"));
}

TEST_F(Fields, FocusedFieldShowsItsFocusBorder) {
  auto& box = *name().game_object().get_component<Panel>();
  // Read before the tap, because focusing overwrites the Panel's border and the field itself holds
  // the colour to restore.
  const Color normal = box.border_color;
  tap(kOnName);
  EXPECT_EQ(box.border_color, Theme::primary);
  tap(kOff);
  EXPECT_EQ(box.border_color, normal);
}

}  // namespace
}  // namespace qb::platform
