/*
 * Builds the hub as one canvas and wires its widgets to two components, GameLauncher and
 * GDPRconsent. The components are created first because the button callbacks bind to them; each
 * widget they drive is then stored in one of their Ref fields. Later siblings lie on top, so the
 * background comes first, then the popups, and the loading screen last. The game tiles come from
 * the scene registry, so registering a game is enough to give it a tile.
 */
#include "shell/HubScene.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/ui/UiBuilder.h"
#include "shell/GDPRconsent.h"
#include "shell/GameLauncher.h"

namespace qb::shell {

using namespace qb::platform;

namespace {
// The grid holds 13 tiles, four to a row, between the player card and the exit button, clear of
// the advert banner along the bottom.
constexpr float kGridWidth = 640.0f;
constexpr int kTileColumns = 4;
// Four columns have three gaps between them, so tiles sharing the grid's width get (640 - 36) / 4
// = 151 units each.
constexpr float kTileSpacing = 12.0f;
constexpr float kTileHeight = 168.0f;
constexpr float kTileNameHeight = 54.0f;  // the name band at the bottom of a tile: two short lines
constexpr float kGridTop = 352.0f;
// Four rows and three gaps: 4 * 168 + 3 * 12 = 708, so the grid runs from 352 down to 1060. That
// is room for 16 tiles; a 17th needs a fifth row, and this height has to grow with it.
constexpr float kGridHeight = 4 * kTileHeight + 3 * kTileSpacing;
constexpr int kNicknameLimit = 24;  // characters; the longest nickname the relay carries

// Turns a component method into a button callback. It captures a ref instead of the reference
// itself, so a click that arrives after the component is gone does nothing.
template <class C>
std::function<void()> call(C& target, void (C::*method)()) {
  return [ref = target.template ref<C>(), method] {
    if (C* c = ref.get()) (c->*method)();
  };
}

// The default tile picture: the game's initial on a rounded square in one of the theme's colours.
void monogram(GameObject& picture, const std::string& name, size_t n) {
  // Indexed by the tile's position in the grid, not by build index. The six colours repeat, so
  // tile 6 looks like tile 0 again.
  static constexpr Color kColors[] = {Theme::primary, Theme::player_two, Theme::success, Theme::warning,
                                      Theme::player_one, Theme::danger};
  Panel& square = ui::panel(picture, "Monogram", Placement::centered(96, 96), kColors[n % std::size(kColors)],
                            Theme::radius);
  Text& letter = ui::text(square, "Initial", Placement::fill(), name.empty() ? "?" : name.substr(0, 1),
                          Theme::font_title, Theme::text);
  letter.bold = true;
}

// Makes a full-screen popup: a scrim, a centred card and a column inside it. The column is
// returned for adding content, while `root` receives the outermost object, the one to show and
// hide so that scrim and card go together. Each call overwrites `root`, so store its ref before
// passing the same variable again.
GameObject& popup_column(ui::Parent parent, const char* name, float height, GameObject*& root) {
  root = &ui::element(parent, name, Placement::fill());
  ui::scrim(*root, "Scrim");
  Panel& card = ui::card(*root, "Card", Placement::centered(600, height));
  LayoutGroup& column = ui::vstack(card, "Column", Placement::stretch(Theme::space_l), Theme::space_m);
  column.hug_parent = true;
  return column.game_object();
}
}  // namespace

void build_hub_scene(Scene& scene) {
  GameObject* root_of_quit = nullptr;
  Device& device = scene.device();
  GameObject& camera = scene.create_object("Main Camera");
  camera.set_tag("MainCamera");
  camera.add_component<Camera>().background = Theme::background;

  auto& launcher = scene.create_object("GameLauncher").add_component<GameLauncher>();
  launcher.SounOnSprite = "sound_on";
  launcher.SoundOffSprite = "sound_off";
  auto& consent = scene.create_object("GDPRconsent").add_component<GDPRconsent>();
  consent.PrivacyPolicyLink = kPrivacyPolicyUrl;

  Canvas& canvas = ui::canvas(scene, "Canvas");
  ui::panel(canvas, "Background", Placement::fill(), Theme::background, 0);
  ui::title(canvas, "Title", Placement::top(84, 36), "Quillbox");
  ui::text(canvas, "Subtitle", Placement::top(40, 120), "Party games for two", Theme::font_body,
           Theme::text_muted);

  // Player row: the nickname and the sound switch.
  Panel& player = ui::card(canvas, "PlayerCard", Placement::at(Anchor::Top, {kGridWidth, 104}, {0, 184}));
  ui::text(player, "PlayerLabel", Placement::at(Anchor::Left, {200, 36}, {Theme::space_l, -22}), "Playing as",
           Theme::font_caption, Theme::text_muted, HAlign::Left);
  // Empty for now; GameLauncher::start fills in the stored nickname.
  Text& name = ui::fitted_text(player, "PlayerNameText", Placement::at(Anchor::Left, {440, 52}, {Theme::space_l, 16}),
                               "", Theme::font_heading, Theme::accent, Theme::font_caption);
  name.h_align = HAlign::Left;
  name.ellipsis = true;
  launcher.PlayerNameText = name.ref<Text>();
  Button& sound = ui::button(player, "SoundButton", Placement::at(Anchor::Right, {84, 84}, {-Theme::space_s, 0}), "",
                             call(launcher, &GameLauncher::AdjustSound), ButtonStyle::round());
  Image& icon = ui::image(sound, "SoundOnOfimage", Placement::stretch(18), "sound_on", Theme::text);
  launcher.SoundOnOfimage = icon.ref<Image>();

  // One tile per registered game, in build-index order: its picture and its name.
  std::vector<int> games;
  for (int i : device.scenes().indexes()) {
    // The hub is registered in the same registry and would otherwise get a tile that opens itself.
    if (i != kHubBuildIndex) games.push_back(i);
  }
  ui::text(canvas, "GamesLabel", Placement::at(Anchor::Top, {kGridWidth, 40}, {0, 304}), "Pick a game",
           Theme::font_body, Theme::text_muted, HAlign::Left);
  auto& grid = ui::grid(canvas, "GameButtons",
                        Placement::at(Anchor::Top, {kGridWidth, kGridHeight}, {0, kGridTop}), kTileColumns,
                        {0, kTileHeight}, kTileSpacing);
  for (size_t n = 0; n < games.size(); ++n) {
    const int index = games[n];
    // Used below without a null check: the index was listed by this same registry.
    const auto* entry = device.scenes().find(index);
    // The callback copies the index, because the loop variable is gone by the time of a click.
    Button& tile = ui::button(grid, "Game" + std::to_string(index) + "Button", Placement::sized(0, kTileHeight), "",
                              [l = launcher.ref<GameLauncher>(), index] {
                                if (l) l->LaunchGame(index);
                              },
                              ButtonStyle::secondary());
    for (Transform* child : tile.transform().children()) {
      // The tile has its own picture and name, so the button's built-in label is switched off.
      if (child->game_object().name() == "Label") child->game_object().set_active(false);
    }
    // The insets leave 168 - 10 - 54 = 104 units of height, enough for the 96-unit monogram.
    GameObject& picture = ui::element(tile, "Picture", Placement::stretch({10, 10, 10, kTileNameHeight}));
    // A game may supply a function that draws its own picture into this element; the monogram
    // stands in when it has none.
    if (entry->thumbnail) {
      entry->thumbnail(picture);
    } else {
      monogram(picture, entry->name, n);
    }
    // Long names ("Platform jumper") take two lines before they shrink.
    Text& title = ui::fitted_text(tile, "Name", Placement::bottom(kTileNameHeight - 10, 10, 6), entry->name,
                                  Theme::font_caption, Theme::text, 16.0f);
    title.bold = true;
    title.wrap = true;
    title.line_spacing = 0.9f;
  }
  // Placed inside the grid, so the message appears where the first tile would be.
  if (games.empty()) {
    ui::text(grid, "NoGames", Placement::sized(0, kTileHeight), "No games installed", Theme::font_body,
             Theme::text_muted);
  }
  // Quits at once; only Escape goes through the quit question.
  ui::button(canvas, "ExitButton", Placement::at(Anchor::Bottom, {320, Theme::button_height_small}, {0, -118}),
             "Exit", call(launcher, &GameLauncher::ExitGame), ButtonStyle::ghost());

  // Nickname entry (shown by the launcher when none is stored).
  GameObject* root = nullptr;
  {
    GameObject& col = popup_column(canvas, "NicknamePanel", 520, root);
    ui::text(col, "NicknameTitle", Placement::sized(0, 70), "Welcome!", Theme::font_heading);
    // The minimum stated here is enforced in GameLauncher::update, so change the two together.
    ui::text(col, "NicknameHint", Placement::sized(0, 60), "Choose a nickname of at least\nthree characters.",
             Theme::font_caption, Theme::text_muted);
    InputField& field = ui::input(col, "NickNameText", Placement::sized(0, Theme::input_height), "Nickname", kNicknameLimit);
    launcher.NickNameText = field.ref<InputField>();
    Button& save = ui::button(col, "SaveNameButton", Placement::sized(0, Theme::button_height), "Save",
                              call(launcher, &GameLauncher::SaveNickName), ButtonStyle::accent());
    launcher.SaveNameButton = save.ref<Button>();
    // Hidden only after its content is built.
    root->set_active(false);
    launcher.NicknamePanel = root->ref();
  }
  // The consent question (above the nickname panel: it is asked first).
  {
    // Reuses `root`, which is fine because the nickname panel's ref has been stored by now.
    GameObject& col = popup_column(canvas, "GDPRPanel", 640, root);
    ui::text(col, "ConsentTitle", Placement::sized(0, 70), "Adverts", Theme::font_heading);
    ui::text(col, "ConsentText", Placement::sized(0, 150),
             "Quillbox is free and shows a small banner. May we personalise the adverts you see?",
             Theme::font_body);
    ui::button(col, "AcceptButton", Placement::sized(0, Theme::button_height), "Yes, that's fine",
               call(consent, &GDPRconsent::Accept), ButtonStyle::accent());
    ui::button(col, "DeclineButton", Placement::sized(0, Theme::button_height), "No, thanks",
               call(consent, &GDPRconsent::Decline), ButtonStyle::secondary());
    // Only opens the page; the panel stays up until one of the two answers is chosen.
    ui::button(col, "PrivacyButton", Placement::sized(0, Theme::button_height_small), "Privacy policy",
               call(consent, &GDPRconsent::ShowPrivacyPolicy), ButtonStyle::ghost());
    root->set_active(false);
    consent.GDPRPanel = root->ref();
  }
  // Escape on the hub asks first (over everything but the loading screen).
  {
    GameObject& col = popup_column(canvas, "QuitPanel", 400, root_of_quit);
    ui::text(col, "QuitTitle", Placement::sized(0, 70), "Leave Quillbox?", Theme::font_heading);
    ui::button(col, "QuitButton", Placement::sized(0, Theme::button_height), "Quit",
               call(launcher, &GameLauncher::ExitGame), ButtonStyle::danger());
    ui::button(col, "StayButton", Placement::sized(0, Theme::button_height), "Stay",
               call(launcher, &GameLauncher::StayInHub), ButtonStyle::secondary());
    root_of_quit->set_active(false);
    // GameLauncher::update reads this panel's visibility to decide whether Escape opens or closes
    // it.
    launcher.QuitPanel = root_of_quit->ref();
  }

  // The loading screen covers everything while a game loads.
  {
    // Left active, unlike the popups, so it covers the hub until GameLauncher::start hides it.
    Panel& loading = ui::panel(canvas, "LoadingScreen", Placement::fill(), Theme::background, 0);
    ui::title(loading, "LoadingText", Placement::centered(600, 120), "Loading...");
    launcher.LoadingScreen = loading.game_object().ref();
  }
}

// The index must be the one that the tile loop skips.
void register_hub_scene(SceneRegistry& registry) { registry.add(kHubBuildIndex, "Hub", build_hub_scene); }

}  // namespace qb::shell
