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
constexpr float kGridWidth = 640.0f;
constexpr float kGameButtonHeight = 96.0f;
constexpr int kNicknameLimit = 24;  // characters; the longest nickname the relay carries

template <class C>
std::function<void()> call(C& target, void (C::*method)()) {
  return [ref = target.template ref<C>(), method] {
    if (C* c = ref.get()) (c->*method)();
  };
}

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
  ui::title(canvas, "Title", Placement::top(110, 90), "Quillbox");
  ui::text(canvas, "Subtitle", Placement::top(50, 190), "Party games for two", Theme::font_body,
           Theme::text_muted);

  // Player row: the nickname and the sound switch.
  Panel& player = ui::card(canvas, "PlayerCard", Placement::at(Anchor::Top, {kGridWidth, 110}, {0, 270}));
  ui::text(player, "PlayerLabel", Placement::at(Anchor::Left, {200, 40}, {Theme::space_l, -22}), "Playing as",
           Theme::font_caption, Theme::text_muted, HAlign::Left);
  Text& name = ui::fitted_text(player, "PlayerNameText", Placement::at(Anchor::Left, {400, 56}, {Theme::space_l, 18}),
                               "", Theme::font_heading, Theme::accent);
  name.h_align = HAlign::Left;
  launcher.PlayerNameText = name.ref<Text>();
  Button& sound = ui::button(player, "SoundButton", Placement::at(Anchor::Right, {90, 90}, {-Theme::space_s, 0}), "",
                             call(launcher, &GameLauncher::AdjustSound), ButtonStyle::round());
  Image& icon = ui::image(sound, "SoundOnOfimage", Placement::stretch(18), "sound_on", Theme::text);
  launcher.SoundOnOfimage = icon.ref<Image>();

  // One button per registered game, in build-index order.
  std::vector<int> games;
  for (int i : device.scenes().indexes()) {
    if (i != kHubBuildIndex) games.push_back(i);
  }
  ui::text(canvas, "GamesLabel", Placement::at(Anchor::Top, {kGridWidth, 44}, {0, 410}), "Pick a game",
           Theme::font_body, Theme::text_muted, HAlign::Left);
  auto& grid = ui::grid(canvas, "GameButtons", Placement::at(Anchor::Top, {kGridWidth, 660}, {0, 470}), 2,
                        {0, kGameButtonHeight}, Theme::space_s);
  for (int index : games) {
    const auto* entry = device.scenes().find(index);
    ui::button(grid, "Game" + std::to_string(index) + "Button", Placement::sized(0, kGameButtonHeight),
               entry->name,
               [l = launcher.ref<GameLauncher>(), index] {
                 if (l) l->LaunchGame(index);
               },
               ButtonStyle::secondary());
  }
  if (games.empty()) {
    ui::text(grid, "NoGames", Placement::sized(0, kGameButtonHeight), "No games installed",
             Theme::font_body, Theme::text_muted);
  }
  ui::button(canvas, "ExitButton", Placement::at(Anchor::Bottom, {320, Theme::button_height_small}, {0, -150}),
             "Exit", call(launcher, &GameLauncher::ExitGame), ButtonStyle::ghost());

  // Nickname entry (shown by the launcher when none is stored).
  GameObject* root = nullptr;
  {
    GameObject& col = popup_column(canvas, "NicknamePanel", 520, root);
    ui::text(col, "NicknameTitle", Placement::sized(0, 70), "Welcome!", Theme::font_heading);
    ui::text(col, "NicknameHint", Placement::sized(0, 60), "Choose a nickname of at least\nthree characters.",
             Theme::font_caption, Theme::text_muted);
    InputField& field = ui::input(col, "NickNameText", Placement::sized(0, Theme::input_height), "Nickname", kNicknameLimit);
    launcher.NickNameText = field.ref<InputField>();
    Button& save = ui::button(col, "SaveNameButton", Placement::sized(0, Theme::button_height), "Save",
                              call(launcher, &GameLauncher::SaveNickName), ButtonStyle::accent());
    launcher.SaveNameButton = save.ref<Button>();
    root->set_active(false);
    launcher.NicknamePanel = root->ref();
  }
  // The consent question (above the nickname panel: it is asked first).
  {
    GameObject& col = popup_column(canvas, "GDPRPanel", 640, root);
    ui::text(col, "ConsentTitle", Placement::sized(0, 70), "Adverts", Theme::font_heading);
    ui::text(col, "ConsentText", Placement::sized(0, 150),
             "Quillbox is free and shows a small banner. May we personalise the adverts you see?",
             Theme::font_body);
    ui::button(col, "AcceptButton", Placement::sized(0, Theme::button_height), "Yes, that's fine",
               call(consent, &GDPRconsent::Accept), ButtonStyle::accent());
    ui::button(col, "DeclineButton", Placement::sized(0, Theme::button_height), "No, thanks",
               call(consent, &GDPRconsent::Decline), ButtonStyle::secondary());
    ui::button(col, "PrivacyButton", Placement::sized(0, Theme::button_height_small), "Privacy policy",
               call(consent, &GDPRconsent::ShowPrivacyPolicy), ButtonStyle::ghost());
    root->set_active(false);
    consent.GDPRPanel = root->ref();
  }
  // The loading screen covers everything while a game loads.
  {
    Panel& loading = ui::panel(canvas, "LoadingScreen", Placement::fill(), Theme::background, 0);
    ui::title(loading, "LoadingText", Placement::centered(600, 120), "Loading...");
    launcher.LoadingScreen = loading.game_object().ref();
  }
}

void register_hub_scene(SceneRegistry& registry) { registry.add(kHubBuildIndex, "Hub", build_hub_scene); }

}  // namespace qb::shell
