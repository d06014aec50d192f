#include "party/OnlineMenus.h"

#include "party/MatchFlow.h"
#include "party/MenuController.h"
#include "party/PartyManager.h"
#include "party/PanelEase.h"
#include "party/PlayerStrap.h"
#include "party/ResultBoard.h"
#include "party/ScorePop.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkService.h"
#include "platform/ui/OrientedPlacement.h"
#include "platform/ui/UiBuilder.h"

namespace qb::party {

using namespace qb::platform;

namespace {

constexpr float kCardWidth = 600.0f;
constexpr float kButtonWidth = 520.0f;
constexpr float kScreenWidth = 720.0f;  // portrait reference width
// Results, below the HUD's name cards (their bottom edge: the screen margin plus the rig's 150).
constexpr float kBelowHud = 206.0f;      // reference units from the top
constexpr float kBannerHeight = 104.0f;
constexpr float kBannerGap = 16.0f;      // between the banner and the card
const Placement kBannersPortrait = Placement::at(Anchor::Top, {kCardWidth, kBannerHeight}, {0, kBelowHud});
const Placement kBannersLandscape =
    Placement::at(Anchor::TopLeft, {460.0f, kBannerHeight}, {Theme::screen_margin, kBelowHud});
// The area the results card hangs in: under the banner, or right of it on a wide screen.
const Placement kResultsAreaPortrait =
    Placement::stretch({0, kBelowHud + kBannerHeight + kBannerGap, 0, 0});
const Placement kResultsAreaLandscape = Placement::stretch({520.0f, kBelowHud, Theme::screen_margin, 0});
constexpr int kNicknameLimit = 24;      // characters; the longest nickname the relay carries

// A click handler that calls `method` on a component while it lives.
template <class C>
std::function<void()> call(C& target, void (C::*method)()) {
  return [ref = target.template ref<C>(), method] {
    if (C* c = ref.get()) (c->*method)();
  };
}

constexpr const char* kOnlineHint =
    "Make a party and share its code, join\na friend's party, or play the computer.";
constexpr const char* kOwnRelayHint = "No answer from the party server:\nfor now you can play the computer.";

// On the online menu: when the app could not reach the relay and plays on its own, no friend can
// reach the party, so only the computer is offered.
class OwnRelayNotice final : public Component {
 public:
  Ref<Text> hint;
  Ref<Button> create;
  Ref<Button> join;
  void on_enable() override {
    const auto* net = device().subsystem<NetworkService>();
    const bool own = net && net->on_fallback();
    if (Text* t = hint.get()) t->text = own ? kOwnRelayHint : kOnlineHint;
    if (Button* b = create.get()) b->interactable = !own;
    if (Button* b = join.get()) b->interactable = !own;
  }
};

Ref<GameObject> hidden(GameObject& o) {
  o.set_active(false);
  return o.ref();
}

// A modal popup: a dimming layer and a centred card that grows to hold its column; returns the
// column to fill.
GameObject& popup(ui::Parent parent, const std::string& name, float height, GameObject** root_out) {
  GameObject& root = element(parent, name, Placement::fill());
  ui::scrim(root, "Scrim");
  Panel& card = ui::card(root, "Card", Placement::centered(kCardWidth, height));
  root.add_component<PanelEase>();
  *root_out = &root;
  LayoutGroup& column = ui::vstack(card, "Column", Placement::stretch(Theme::space_l), Theme::space_m);
  column.hug_parent = true;
  column.fit_screen = true;
  return column.game_object();
}

GameObject& element(ui::Parent parent, const std::string& name, const Placement& rect) {
  return ui::element(parent, name, rect);
}

Text& line(ui::Parent column, const std::string& name, const std::string& text, float height,
           float size = Theme::font_body, Color color = Theme::text) {
  Text& t = ui::text(column, name, Placement::sized(0, height), text, size, color);
  return t;
}

Button& action(ui::Parent column, const std::string& name, const std::string& label,
               std::function<void()> on_click, const ButtonStyle& style = ButtonStyle::primary()) {
  return ui::button(column, name, Placement::sized(0, Theme::button_height), label, std::move(on_click),
                    style);
}

}  // namespace

OnlineMenus build_online_menus(Scene& scene, MenuController& menu, PartyManager& party,
                               MatchFlow& flow, const OnlineMenuOptions& options) {
  OnlineMenus out;
  Device& device = scene.device();
  Canvas& canvas = ui::canvas(scene, "Canvas");
  out.canvas = &canvas.game_object();
  // The shared menus, the HUD and the two managers of the party outlive every match (match scopes).
  out.canvas->set_outlives_scopes(true);
  menu.game_object().set_outlives_scopes(true);
  party.game_object().set_outlives_scopes(true);

  // --- the game's own menu screen ---------------------------------------------------------------
  {
    Panel& screen = ui::panel(canvas, "main_menu_screen", Placement::fill(), Theme::background, 0);
    menu.main_menu_screen = screen.game_object().ref();
    out.main_menu_screen = &screen.game_object();
    // Portrait: the title and tagline above the buttons; landscape: side by side.
    constexpr float kHeaderWidth = kScreenWidth - 2 * Theme::screen_margin;
    auto& header = ui::vstack(screen, "MenuHeader", Placement::at(Anchor::Top, {kHeaderWidth, 240}, {0, 200}), 10);
    header.oriented = LayoutGroup::Oriented{Placement::at(Anchor::Top, {kHeaderWidth, 240}, {0, 200}),
                                            {{0.27f, 0.5f}, {0.27f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {560, 240}}};
    ui::title(header, "GameTitle", Placement::sized(0, 120), options.title);
    ui::text(header, "Tagline", Placement::sized(0, 110), options.tagline, Theme::font_body, Theme::text_muted);
    auto& buttons = ui::vstack(screen, "MenuButtons", Placement::at(Anchor::Bottom, {kButtonWidth, 420}, {0, -170}),
                               Theme::space_m);
    buttons.oriented = LayoutGroup::Oriented{Placement::at(Anchor::Bottom, {kButtonWidth, 420}, {0, -170}),
                                             {{0.73f, 0.5f}, {0.73f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kButtonWidth, 420}}};
    if (options.single_player) {
      ui::button(buttons, "PlayButton", Placement::sized(0, Theme::button_height_large), "Play",
                 call(menu, &MenuController::Play_Button_Click), ButtonStyle::accent());
    }
    ui::button(buttons, "OnlineButton", Placement::sized(0, Theme::button_height_large),
               "Play with a friend", call(party, &PartyManager::ConnectToNetwork));
    ui::button(buttons, "ExitButton", Placement::sized(0, Theme::button_height), "All games",
               call(menu, &MenuController::ExitGame), ButtonStyle::secondary());
  }

  // --- the gameplay screen (the game adds its HUD) ---------------------------------------------
  {
    GameObject& screen = element(canvas, "Game_play_screen", Placement::fill());
    menu.Game_play_screen = hidden(screen);
    out.game_play_screen = &screen;
  }

  // --- the online party flow ---------------------------------------------------------------------
  GameObject* root = nullptr;
  {
    GameObject& col = popup(canvas, "MultiplayerManiMenu", 670, &root);
    line(col, "OnlineTitle", "Play online", 70, Theme::font_heading);
    Text& hint = line(col, "OnlineHint", kOnlineHint, 90, Theme::font_caption, Theme::text_muted);
    Button& create = action(col, "CreatePartyButton", "Create party", call(party, &PartyManager::CreateParty),
                            ButtonStyle::accent());
    Button& join =
        action(col, "JoinPartyButton", "Join with a code", call(party, &PartyManager::IntroduceCode));
    action(col, "PlayVsComputerButton", "Play vs computer", call(party, &PartyManager::PlayVsComputer));
    auto& notice = root->add_component<OwnRelayNotice>();
    notice.hint = hint.ref<Text>();
    notice.create = create.ref<Button>();
    notice.join = join.ref<Button>();
    action(col, "OnlineBackButton", "Back", call(party, &PartyManager::CancelConnection), ButtonStyle::secondary());
    menu.MultiplayerManiMenu = hidden(*root);
  }
  {
    GameObject& col = popup(canvas, "ConnectingPanel", 330, &root);
    line(col, "ConnectingText", "Connecting...", 90, Theme::font_heading);
    action(col, "CancelConnectingButton", "Cancel", call(party, &PartyManager::CancelConnection),
           ButtonStyle::secondary());
    menu.ConnectingPanel = hidden(*root);
  }
  {
    GameObject& col = popup(canvas, "GeneratingCodePanel", 360, &root);
    line(col, "GeneratingText", "Creating your party...", 120, Theme::font_heading);
    action(col, "CancelCreatingButton", "Cancel", call(party, &PartyManager::CancelPartyAttempt),
           ButtonStyle::secondary());
    menu.GeneratingCodePanel = hidden(*root);
  }
  {
    GameObject& col = popup(canvas, "GenerateCodePanel", 880, &root);
    line(col, "LobbyTitle", "Your party", 60, Theme::font_heading);
    // The party countdown ("Starting in\n20") shows inside the lobby's card, under its title: the
    // card grows to hold it, so it never runs through the lobby.
    Panel& band = ui::panel(col, "CountDownpanel", Placement::sized(0, 130), Theme::surface_alt, Theme::radius);
    Text& countdown = ui::text(band, "CountDownParty", Placement::stretch(Theme::space_xs), "", Theme::font_body);
    countdown.bold = true;
    countdown.best_fit = true;
    countdown.max_size = Theme::font_heading;
    menu.CountDownParty = countdown.ref<Text>();
    menu.CountDownpanel = hidden(band.game_object());
    line(col, "CodeLabel", "Party code", 40, Theme::font_caption, Theme::text_muted);
    Text& code = line(col, "PartyNametext", "", 110, Theme::font_title, Theme::accent);
    code.bold = true;
    menu.PartyNametext = code.ref<Text>();
    action(col, "ShareButton", "Share code", call(party, &PartyManager::ShareinviteCode), ButtonStyle::accent());
    line(col, "MembersLabel", "Players", 40, Theme::font_caption, Theme::text_muted);
    auto& list = ui::vstack(col, "PlayerStrapparent", Placement::sized(0, 190), Theme::space_s);
    party.PlayerStrapparent = list.game_object().ref();
    action(col, "LeavePartyButton", "Leave party", call(party, &PartyManager::LeaveRoom), ButtonStyle::secondary());
    menu.GenerateCodePanel = hidden(*root);
  }
  {
    GameObject& col = popup(canvas, "IntroduceCodePanel", 560, &root);
    line(col, "EnterCodeTitle", "Join a party", 70, Theme::font_heading);
    line(col, "EnterCodeHint", "Type the six-character code\nyour friend shared.", 90,
         Theme::font_caption, Theme::text_muted);
    InputField& field = ui::input(col, "JoiPartcCodeField", Placement::sized(0, Theme::input_height), "CODE", 6);
    field.uppercase = true;
    party.JoiPartcCodeField = field.ref<InputField>();
    action(col, "JoinButton", "Join", call(party, &PartyManager::JoinParty), ButtonStyle::accent());
    action(col, "CodeBackButton", "Back",
           [m = menu.ref<MenuController>()] {
             if (m) m->UiUpdateCall("MultiplayerMainMenu");
           },
           ButtonStyle::secondary());
    menu.IntroduceCodePanel = hidden(*root);
  }
  {
    GameObject& col = popup(canvas, "ValidatingInviteCodePanel", 360, &root);
    line(col, "ValidatingText", "Joining the party...", 120, Theme::font_heading);
    action(col, "CancelValidatingButton", "Cancel", call(party, &PartyManager::CancelPartyAttempt),
           ButtonStyle::secondary());
    menu.ValidatingInviteCodePanel = hidden(*root);
  }
  {
    GameObject& col = popup(canvas, "ConnectionFailedPanel", 500, &root);
    line(col, "FailedTitle", "Could not join", 70, Theme::font_heading, Theme::danger);
    line(col, "FailedHint", "Check the code and try again.\nThe party may be full.", 90,
         Theme::font_caption, Theme::text_muted);
    action(col, "RetryButton", "Try again", call(party, &PartyManager::IntroduceCode));
    action(col, "FailedBackButton", "Back",
           [m = menu.ref<MenuController>()] {
             if (m) m->UiUpdateCall("MultiplayerMainMenu");
           },
           ButtonStyle::secondary());
    menu.ConnectionFailedPanel = hidden(*root);
  }

  // --- the in-game countdown ---------------------------------------------------------------------
  {
    GameObject& overlay = element(canvas, "CountDownTimerObject", Placement::fill());
    Panel& scrim = ui::scrim(overlay, "Scrim", Color::rgba8(8, 10, 22, 120));
    scrim.raycast_target = options.countdown_blocks_input;
    // A round badge of its own, so the number never runs through what the game shows behind it.
    Panel& badge = ui::card(overlay, "CountDownBadge", options.countdown_badge);
    badge.corner_radius = Theme::radius_pill;
    Text& t = ui::fitted_text(badge, "CountDownText", Placement::stretch(Theme::space_m), "", Theme::font_huge,
                              Theme::accent, Theme::font_title);
    t.wrap = false;
    t.bold = true;
    t.game_object().add_component<ScorePop>().swell = 1.12f;  // each new number lands (the badge has room)
    menu.CountDownText = t.ref<Text>();
    menu.CountDownTimerObject = hidden(overlay);
  }

  // --- results ---------------------------------------------------------------------------------
  // The verdict banner and the results card sit below the HUD's name cards (portrait: one above the
  // other; landscape: side by side), so the names and scores they tell about stay in view.
  if (options.results) {
    root = &element(canvas, "ResultsPanel", Placement::fill());
    ui::scrim(*root, "Scrim");
    root->add_component<PanelEase>();
    GameObject& area = element(*root, "ResultsArea", kResultsAreaPortrait);
    auto& oriented = area.add_component<OrientedPlacement>();
    oriented.portrait = kResultsAreaPortrait;
    oriented.landscape = kResultsAreaLandscape;
    // Hangs from the top of its area and grows down with what it holds (shrunk to fit a short area).
    Panel& card = ui::card(area, "Card", Placement::at(Anchor::Top, {kCardWidth, 620}));
    LayoutGroup& column = ui::vstack(card, "Column", Placement::stretch(Theme::space_l), Theme::space_m);
    column.hug_parent = true;
    column.fit_screen = true;
    GameObject& col = column.game_object();
    out.results_card = &col;
    line(col, "ResultsTitle", "Results", 60, Theme::font_heading);
    Text& rt = line(col, "ResultsText", "", 170, Theme::font_body);
    rt.best_fit = true;
    rt.max_size = Theme::font_heading;
    // The game's lines stay whole: a long name shrinks the text rather than breaking a line.
    rt.wrap = false;
    menu.ResultsText = rt.ref<Text>();
    menu.ResultsBoard = build_result_board(col).ref<ResultBoard>();
    if (options.replay) {
      Button& replay = action(col, "ReplayButton", options.replay_label, options.replay, ButtonStyle::accent());
      // The second family hides it when the other player leaves.
      flow.ReplayRequestButton = replay.game_object().ref();
    }
    action(col, "LeaveButton", options.leave_label, options.leave ? options.leave : call(menu, &MenuController::Replay),
           ButtonStyle::secondary());
    menu.ResultsPanel = hidden(*root);

    // One row: a win and a draw shown together (Stop at 9's equal times) share it.
    LayoutGroup& banners = ui::hstack(canvas, "ResultBanners", kBannersPortrait, Theme::space_s);
    banners.oriented = LayoutGroup::Oriented{kBannersPortrait, kBannersLandscape};
    auto banner = [&](const char* name, const char* text, Color color) {
      Panel& p = ui::flex(ui::card(banners, name, Placement::sized(0, kBannerHeight), color));
      Text& t = ui::fitted_text(p, "Label", Placement::stretch({Theme::space_m, 0}), text, Theme::font_title,
                                Theme::text_on_accent, Theme::font_caption);
      t.wrap = false;
      t.bold = true;
      auto& ease = p.game_object().add_component<PanelEase>();
      ease.from_scale = 0.8f;  // the verdict lands with a little more swing
      ease.seconds = 0.2f;
      return hidden(p.game_object());
    };
    menu.YouWinPanel = banner("YouWinPanel", "You win!", Theme::success);
    menu.YoulosePanel = banner("YoulosePanel", "You lose", Theme::danger);
    menu.DrawPanel = banner("DrawPanel", "Draw!", Theme::accent);
  }

  // --- the replay handshake ------------------------------------------------------------------------
  {
    GameObject& col = popup(canvas, "ReplayRequestRecieved", 470, &root);
    line(col, "RequestText", "Your friend wants\na rematch!", 120, Theme::font_heading);
    action(col, "AcceptButton", "Play again", call(flow, &MatchFlow::AcceptRequest), ButtonStyle::accent());
    action(col, "RejectButton", "No thanks", call(flow, &MatchFlow::RejectRequest), ButtonStyle::secondary());
    menu.ReplayRequestRecieved = hidden(*root);
  }
  {
    GameObject& col = popup(canvas, "WaotingForReplayResponse", 360, &root);
    line(col, "WaitingText", "Waiting for your\nfriend's answer...", 120, Theme::font_heading);
    action(col, "LeaveWaitingButton", "Leave", call(menu, &MenuController::Replay), ButtonStyle::secondary());
    menu.WaotingForReplayResponse = hidden(*root);
  }
  {
    GameObject& col = popup(canvas, "ReplayRequestRejected", 360, &root);
    menu.ReplayRequestRejectedText =
        line(col, "RejectedText", MenuController::kRejectedLine, 120, Theme::font_heading).ref<Text>();
    action(col, "LeaveRejectedButton", "Leave", call(menu, &MenuController::Replay), ButtonStyle::secondary());
    menu.ReplayRequestRejected = hidden(*root);
  }

  // --- the nickname panel (top of everything) --------------------------------------------------------
  {
    GameObject& col = popup(canvas, "NicknamePanel", 500, &root);
    line(col, "NicknameTitle", "Choose a nickname", 70, Theme::font_heading);
    line(col, "NicknameHint", "At least three characters.", 50, Theme::font_caption, Theme::text_muted);
    InputField& field = ui::input(col, "NickNameText", Placement::sized(0, Theme::input_height), "Nickname", kNicknameLimit);
    menu.NickNameText = field.ref<InputField>();
    Button& save = action(col, "SaveNameButton", "Save", call(menu, &MenuController::SaveNickName),
                          ButtonStyle::accent());
    menu.SaveNameButton = save.ref<Button>();
    menu.NicknamePanel = hidden(*root);
  }

  // --- one row of the member list ------------------------------------------------------------------
  party.PlayerStrapOnject = Template{"PlayerStrap"};
  device.templates().add("PlayerStrap", [](GameObject& row) {
    row.add_component<RectTransform>().set_size({0, 84});
    auto& strap = row.add_component<PlayerStrap>();
    Panel& bg = ui::panel(row, "Background", Placement::fill(), Theme::surface_alt, Theme::radius_small);
    Text& name = ui::fitted_text(bg, "PlayerName", Placement::stretch({Theme::space_m, 0}), "", Theme::font_body);
    name.ellipsis = true;
    strap.PlayerName = name.ref<Text>();
  });
  return out;
}

}  // namespace qb::party
