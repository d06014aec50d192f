/*
 * Builds a whole scene in one pass: an orthographic camera, a row of sprites, three turning cubes
 * with a label, then a UI canvas. Order matters inside the pass. The controller is made before the
 * buttons whose handlers refer to it, and its own references to the widgets, popup and player are
 * filled in at the end, once they all exist. From then on presses reach the controller through
 * those handlers, and it changes the texts, the popup and the player through the stored
 * references.
 */
#include "app/testscene/TestScene.h"

#include "app/testscene/Spinner.h"
#include "app/testscene/TestSceneController.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Scene.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/render/model/SpriteRenderer.h"
#include "platform/render/model/TextMesh.h"
#include "platform/ui/UiBuilder.h"

namespace qb::app::test_scene {

using namespace qb::platform;

namespace {

// The camera shows 12.8 world units from top to bottom: 100 screen units per world unit, the
// world's origin at the centre of the screen.
constexpr float kCameraHalfHeight = 6.4f;
constexpr float kSpriteRowY = 3.45f;  // screen y 295
constexpr float kPlayerY = 2.65f;     // screen y 375
constexpr float kCubeRowY = 1.45f;    // screen y 495
constexpr float kBannerRoom = 122.0f; // the banner (about 98 units) and a margin, at the bottom

// Position and size are in world units, so a size of {0.72, 0.96} covers 72 by 96 screen units.
// The object's name, used by find, is separate from the sprite's: the object "Player" draws
// "circle".
void add_sprite(Scene& scene, const char* name, const char* sprite, Vec2 at, Vec2 size, Color color) {
  GameObject& o = scene.create_object(name);
  o.transform().set_position({at.x, at.y, 0.0f});
  auto& s = o.add_component<SpriteRenderer>();
  s.sprite = sprite;
  s.size = size;
  s.color = color;
}

void add_cube(Scene& scene, const char* name, float x, Color color, float spin) {
  GameObject& o = scene.create_object(name);
  o.transform().set_position({x, kCubeRowY, 0.0f});
  o.transform().set_euler_angles({-25.0f, 35.0f, 0.0f});  // the top, the front and a side in view
  o.transform().set_local_scale(Vec3{0.9f});
  o.add_component<MeshRenderer>().color = color;
  // Only the speed is set, so the axis stays the default world up and each cube keeps its lean
  // against the vertical as it turns. At 30 degrees a second a full turn takes 12 seconds; a
  // negative speed turns the other way.
  o.add_component<Spinner>().degrees_per_second = spin;
}

}  // namespace

void build_scene(Scene& scene) {
  GameObject& camera_object = scene.create_object("Main Camera");
  camera_object.set_tag("MainCamera");
  camera_object.transform().set_position({0.0f, 0.0f, -10.0f});
  auto& camera = camera_object.add_component<Camera>();
  // Half the visible height. The screen positions noted beside the row constants hold only with
  // this value: 640 - 3.45 * 100 = 295.
  camera.orthographic_size = kCameraHalfHeight;
  camera.background = Theme::background;

  // --- the world -------------------------------------------------------------------------------
  add_sprite(scene, "Balloon", "balloon", {-2.4f, kSpriteRowY}, {0.72f, 0.96f}, Theme::danger);
  add_sprite(scene, "Star", "star", {-1.2f, kSpriteRowY}, {0.9f, 0.9f}, Theme::accent);
  add_sprite(scene, "Coin", "coin", {0.0f, kSpriteRowY}, {0.8f, 0.8f}, Theme::accent);
  add_sprite(scene, "Heart", "heart", {1.2f, kSpriteRowY}, {0.85f, 0.85f}, Theme::player_two);
  add_sprite(scene, "Ring", "ring", {2.4f, kSpriteRowY}, {0.85f, 0.85f}, Theme::success);
  add_sprite(scene, "Player", "circle", {0.0f, kPlayerY}, {0.7f, 0.7f}, Theme::player_one);
  // The name must match the one passed to add_sprite, because the result is dereferenced at once.
  scene.find("Player")->get_component<SpriteRenderer>()->sorting_order = 1;

  // Spaced 1.6 apart around x = 1.0, which is also where the label sits. This leaves the left of
  // the band free for the joystick.
  add_cube(scene, "CubeA", -0.6f, Theme::primary, 30.0f);
  add_cube(scene, "CubeB", 1.0f, Theme::danger, -45.0f);
  add_cube(scene, "CubeC", 2.6f, Theme::success, 60.0f);
  GameObject& label = scene.create_object("WorldLabel");
  label.transform().set_position({1.0f, 0.62f, 0.0f});
  auto& label_text = label.add_component<TextMesh>();
  label_text.text = "3D cubes";
  label_text.character_size = 0.3f;
  label_text.color = Theme::text_muted;

  // --- the UI ----------------------------------------------------------------------------------
  Canvas& root = ui::canvas(scene, "TestCanvas");

  Panel& header = ui::card(root, "Header", Placement::top(170, Theme::space_m));
  ui::title(header, "Title", Placement::top(90, Theme::space_s), "Quillbox");
  ui::text(header, "Subtitle", Placement::bottom(44, Theme::space_s), "Test scene: every kind of drawing",
           Theme::font_caption + 4.0f, Theme::text_muted);

  Text& position = ui::text(root, "PlayerPos", Placement::at(Anchor::TopRight, {260, 40}, {-Theme::screen_margin, 204}),
                            "x = 0.0", Theme::font_caption + 4.0f, Theme::text, HAlign::Right);
  // The controller reads the stick by this name, so it must equal its stick_name. At 410 with a
  // height of 170 the stick ends at 580, just above the controls card, which starts at 600.
  ui::joystick(root, "Stick", Placement::at(Anchor::TopLeft, {170, 170}, {Theme::screen_margin, 410}));

  Panel& controls =
      ui::card(root, "Controls", Placement::stretch({Theme::space_m, 600, Theme::space_m, kBannerRoom}));
  controls.border_color = Theme::outline;
  controls.border_width = 2.0f;
  LayoutGroup& list = ui::vstack(controls, "ControlList", Placement::fill(), Theme::space_s, Margins{Theme::space_m});

  auto& controller = scene.create_object("TestSceneController").add_component<TestSceneController>();
  // What a button does, through a handle that outlives nothing it should not.
  const auto on = [c = controller.ref<TestSceneController>()](void (TestSceneController::*action)()) {
    // Captures copies of the handle and the member pointer, not references to them, because the
    // handler is called after build_scene has returned.
    return [c, action] {
      // With an empty handle the press does nothing.
      if (c) (c.get()->*action)();
    };
  };

  LayoutGroup& name_row = ui::hstack(list, "NameRow", Placement::sized(0, Theme::input_height), Theme::space_s);
  InputField& name = ui::input(name_row, "NameField", Placement::sized(400, Theme::input_height), "Your name", 16);
  ui::button(name_row, "GreetButton", Placement::sized(208, Theme::input_height), "Greet",
             on(&TestSceneController::greet));
  Text& greeting = ui::text(list, "Greeting", Placement::sized(0, 46), "Type a name, then Greet", Theme::font_body,
                            Theme::text_muted);

  LayoutGroup& count_row = ui::hstack(list, "CountRow", Placement::sized(0, Theme::button_height_small + 24), Theme::space_s);
  ui::button(count_row, "CountButton", Placement::sized(300, 0), "Count", on(&TestSceneController::count),
             ButtonStyle::secondary());
  // The controller rewrites the whole text on each count, so this starting text has to match its
  // "Clicks: " wording.
  Text& counter = ui::text(count_row, "Counter", Placement::sized(300, 0), "Clicks: 0", Theme::font_heading);
  counter.bold = true;

  LayoutGroup& state_row = ui::hstack(list, "StateRow", Placement::sized(0, Theme::button_height_small + 24), Theme::space_s);
  Button& locked = ui::button(state_row, "LockedButton", Placement::sized(300, 0), "Locked");
  locked.interactable = false;
  ui::toggle(state_row, "SoundToggle", Placement::sized(300, 0), "Sound", true);

  LayoutGroup& action_row = ui::hstack(list, "ActionRow", Placement::sized(0, Theme::button_height_small + 24), Theme::space_s);
  // The popup does not exist yet. That works because show_popup reads the controller's popup
  // reference when the button is pressed, not now.
  ui::button(action_row, "ShowPopupButton", Placement::sized(300, 0), "Popup", on(&TestSceneController::show_popup),
             ButtonStyle::accent());
  ui::button(action_row, "ShareButton", Placement::sized(300, 0), "Share code", on(&TestSceneController::share_code),
             ButtonStyle::success());

  // The popup covers everything and swallows taps until closed.
  GameObject& popup = ui::element(root, "Popup", Placement::fill());
  // Scrim, card, texts and close button all sit under the popup element, so switching that one
  // object on or off shows or hides them together.
  ui::scrim(popup, "PopupScrim");
  Panel& card = ui::card(popup, "PopupCard", Placement::centered(580, 440));
  card.border_color = Theme::outline;
  card.border_width = Theme::border_width;
  ui::title(card, "PopupTitle", Placement::top(100, Theme::space_l), "Hello!");
  // With 150 kept above and 170 below, 440 - 150 - 170 = 120 units of the card's height remain for
  // the text.
  Text& body = ui::text(card, "PopupText", Placement::stretch({Theme::space_l, 150, Theme::space_l, 170}),
                        "This popup sits over everything.\nClose it to go back.", Theme::font_body, Theme::text_muted);
  body.wrap = true;
  ui::button(card, "ClosePopupButton", Placement::bottom(Theme::button_height, Theme::space_l), "Close",
             on(&TestSceneController::close_popup), ButtonStyle::danger());
  popup.set_active(false);

  controller.name_field = name.ref<InputField>();
  controller.greeting = greeting.ref<Text>();
  controller.counter = counter.ref<Text>();
  controller.player_position = position.ref<Text>();
  controller.popup = popup.ref();
  controller.player = scene.find("Player")->ref();
}

}  // namespace qb::app::test_scene
