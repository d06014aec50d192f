/*
 * Builds the match-3 scene in code and registers it under its build index. build_scene adds the
 * templates first, then the shared rig with its menus, HUD and bot, and last the backdrop, the
 * switched-off board object and the menu picture. The board refers to gems and effects by template
 * name, so the kGems table and the name constants tie both halves together.
 */
#include "games/match3/Scene.h"

#include <array>
#include <string>

#include "games/match3/GamemanagerMatch3.h"
#include "games/match3/Main.h"
#include "games/match3/MainemnuMatch3.h"
#include "games/match3/Match3Bot.h"
#include "games/match3/NetworkManagerMatch3.h"
#include "party/Bot.h"
#include "party/GameRig.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/fx/SpriteBurst.h"
#include "platform/render/model/SpriteRenderer.h"
#include "platform/ui/UiBuilder.h"

namespace qb::games::match3 {

using namespace qb::platform;

// Changes a local copy of the second-family traits: when the list is hidden, and the nickname
// rule.
party::MenuTraits match3_menu() {
  party::MenuTraits t = party::MenuTraits::second_family();
  t.hide_list = party::MenuTraits::HideList::WithResultsNoNickname;
  t.nickname_rule = false;
  return t;
}

namespace {
// Editor-set values of this scene. Cell [c, r] sits at world (c, r); the camera centres the
// 7 x 8 board a little below the middle of a portrait screen, under the HUD.
constexpr int kColumns = 7;
constexpr int kRows = 8;
// The view is 14 units high, from y -2.8 to 11.2 around the camera's 4.2, while the cells reach
// from about -0.5 to 7.5. The camera's x of 3 is the middle of columns 0 to 6.
constexpr float kCameraHalfHeight = 7.0f;
constexpr Vec3 kCameraPosition{3.0f, 4.2f, -10.0f};
// Cells are 1 unit apart, so neighbouring gems keep a gap of 0.2.
constexpr float kGemSize = 0.8f;
constexpr int kScoreIncrement = 10;

struct GemKind {
  const char* name;
  const char* sprite;
  Color color;
};
// The order matters: the board's _listOfGems is filled in this order, and the menu picture and
// thumbnail pick their gems by index.
constexpr std::array<GemKind, 6> kGems = {
    GemKind{"Gem_Ruby", "circle", Color::rgba8(235, 72, 86)},
    GemKind{"Gem_Sapphire", "diamond", Color::rgba8(70, 140, 255)},
    GemKind{"Gem_Emerald", "triangle", Color::rgba8(72, 200, 110)},
    GemKind{"Gem_Topaz", "rounded", Color::rgba8(255, 200, 50)},
    GemKind{"Gem_Amethyst", "star", Color::rgba8(180, 100, 240)},
    GemKind{"Gem_Amber", "hexagon", Color::rgba8(255, 140, 50)},
};
// Each of these names is used both to add a template and to point the board at it, so the two uses
// cannot drift apart.
constexpr const char* kIndicator = "GemIndicator";
constexpr const char* kSparkle = "GemSparkle";
constexpr const char* kClearBurst = "GemClearBurst";
constexpr Color kCellLight = Color::rgba8(44, 52, 78);
constexpr Color kCellDark = Color::rgba8(36, 42, 64);

// Sorting orders in this scene, from back to front: backdrop -2, cells -1, gem 2, shine 3,
// indicator 4, sparkle 6, clear burst 7.
void sprite(GameObject& o, const char* picture, Color color, Vec2 size, int order) {
  auto& s = o.add_component<SpriteRenderer>();
  s.sprite = picture;
  s.color = color;
  s.size = size;
  s.sorting_order = order;
}

void add_templates(Device& device) {
  for (const GemKind& g : kGems) {
    // The lambda holds its own copy of the table entry, so it does not depend on the loop variable
    // once the loop has ended.
    device.templates().add(g.name, [g](GameObject& root) {
      sprite(root, g.sprite, g.color, {kGemSize, kGemSize}, 2);
      GameObject& shine = root.scene().create_object("Shine", &root);
      // The highlight sits up and to the left: at 0.18 across it covers 0.07 to 0.25 from the
      // centre on each axis, inside the gem's half size of 0.4.
      shine.transform().set_local_position({-0.16f, 0.16f, 0.0f});
      sprite(shine, "circle", Color{1.0f, 1.0f, 1.0f, 0.35f}, {0.18f, 0.18f}, 3);
    });
  }
  device.templates().add(kIndicator, [](GameObject& root) {
    sprite(root, "ring", Color{1.0f, 1.0f, 1.0f, 0.9f}, {1.0f, 1.0f}, 4);
  });
  device.templates().add(kSparkle, [](GameObject& root) {
    // A small, short glint: at no more than 0.7 units a second for 0.2 s, a star travels at most
    // 0.14 units and stays near its gem.
    auto& b = root.add_component<SpriteBurst>();
    b.count = 4;
    b.sprite = "star";
    b.color = Color{1.0f, 1.0f, 0.85f, 0.9f};
    b.size = 0.16f;
    b.speed_min = 0.4f;
    b.speed_max = 0.7f;
    b.lifetime = 0.2f;
    b.sorting_order = 6;
  });
  device.templates().add(kClearBurst, [](GameObject& root) {
    // The larger burst: without drag its fastest star would go 2.6 * 0.5 = 1.3 units, a little
    // over one cell, and the drag shortens that.
    auto& b = root.add_component<SpriteBurst>();
    b.count = 8;
    b.sprite = "star";
    b.color = Color{1.0f, 0.95f, 0.7f, 1.0f};
    b.size = 0.3f;
    b.speed_min = 1.5f;
    b.speed_max = 2.6f;
    b.drag = 2.0f;
    b.lifetime = 0.5f;
    b.sorting_order = 7;
  });
}

}  // namespace

void build_scene(Scene& scene) {
  Device& device = scene.device();
  add_templates(device);

  party::RigOptions options;
  options.title = "Match-3 duel";
  // The number of seconds is fixed text here, while the HUD clock below reads kGameTime, so a
  // change of match length has to touch both.
  options.tagline = "Swap neighbouring gems to line up three.\nMost points in 40 seconds wins!";
  options.camera.orthographic_size = kCameraHalfHeight;
  options.camera.position = kCameraPosition;
  options.hud.clock = true;
  options.hud.clock_text = std::to_string(GamemanagerMatch3::kGameTime);
  options.match_menu_placement =
      Placement::at(Anchor::TopLeft, {160.0f, 56.0f}, {Theme::screen_margin, 206.0f});  // under the HUD cards
  auto rig = party::build_game_rig<GamemanagerMatch3, MainemnuMatch3, NetworkManagerMatch3>(
      scene, options,
      {.replay = &GamemanagerMatch3::SendReplayRequest, .match_menu = &GamemanagerMatch3::MainMenu});
  party::add_bot<Match3Bot>(scene);
  GamemanagerMatch3& game = rig.game;

  // --- the board ----------------------------------------------------------------------------------
  GameObject& backdrop = scene.create_object("BoardBackdrop");
  // Cells sit on whole coordinates, so the centre is (3, 3.5) for columns 0 to 6 and rows 0 to 7.
  // With the camera at z -10, z 1 lies behind the plane at z 0.
  backdrop.transform().set_position({0.5f * (kColumns - 1), 0.5f * (kRows - 1), 1.0f});
  // 7.3 by 8.3 units, which leaves a rim of 0.15 around the board on each side.
  sprite(backdrop, "rounded", Color::rgba8(24, 28, 46), {kColumns + 0.3f, kRows + 0.3f}, -2);
  for (int c = 0; c < kColumns; ++c) {
    for (int r = 0; r < kRows; ++r) {
      GameObject& cell = scene.create_object("Cell", &backdrop);
      cell.transform().set_position({static_cast<float>(c), static_cast<float>(r), 1.0f});
      // The parity of c + r gives a checkerboard: (0, 0) is light, (1, 0) and (0, 1) are dark.
      sprite(cell, "rounded", (c + r) % 2 == 0 ? kCellLight : kCellDark, {0.94f, 0.94f}, -1);
    }
  }

  GameObject& play = scene.create_object("Match3gameplayObject");
  play.add_component<AudioSource>();
  auto& board = play.add_component<Main>();
  board._indicator = Template{kIndicator};
  for (const GemKind& g : kGems) board._listOfGems.push_back(Template{g.name});
  board._particleEffect = Template{kSparkle};
  board._particleEffectWhenMatch = Template{kClearBurst};
  board._canTransitDiagonally = false;
  board._scoreIncrement = kScoreIncrement;
  board._gridWidth = kColumns;
  board._gridHeight = kRows;
  // The board object waits switched off, with all its settings made, and the game keeps a
  // reference through which it can be turned on.
  play.set_active(false);
  game.Match3gameplayObject = play.ref();

  // --- the menu picture: a row of three gems --------------------------------------------------------
  GameObject& art = ui::element(*rig.menus.main_menu_screen, "MenuPicture",
                                Placement::at(Anchor::Center, {420, 200}, {0, -90}));
  for (int i = 0; i < 3; ++i) {
    // Picks kinds 0, 1, 0, which gives ruby, sapphire, ruby at x -130, 0 and 130.
    const GemKind& g = kGems[static_cast<size_t>(i == 1 ? 1 : 0)];
    ui::image(art, "MenuGem_" + std::to_string(i),
              Placement::centered(100, 100, -130.0f + 130.0f * static_cast<float>(i), 0), g.sprite, g.color);
  }
}

// The hub's tile: three gems in a row.
void paint_thumbnail(GameObject& picture) {
  // Here the kinds are 0, 1 and 2, all different, at x -34, 0 and 34.
  for (int i = 0; i < 3; ++i) {
    const GemKind& g = kGems[static_cast<size_t>(i)];
    ui::image(picture, std::string("Gem") + std::to_string(i),
              Placement::centered(30, 30, -34.0f + 34.0f * static_cast<float>(i), 0), g.sprite, g.color);
  }
}

void register_scene(SceneRegistry& registry) {
  registry.add(kBuildIndex, "Match-3 duel", build_scene, paint_thumbnail);
}

}  // namespace qb::games::match3

void qb::games::register_match3(platform::SceneRegistry& registry) {
  match3::register_scene(registry);
}
