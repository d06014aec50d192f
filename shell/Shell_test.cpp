// The hub, the sound components and the consent question, driven through their scenes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ads/AdService.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingSoundOutput.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiSystem.h"
#include "shell/GameLauncher.h"
#include "shell/HubScene.h"
#include "shell/SoundManager.h"
#include "shell/Soundmanager.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::shell {
namespace {

using testing::active;
using testing::click;
using testing::text;

// One device that knows two scenes: the hub, and an empty game at build index 5, which is where
// the button name Game5Button comes from. Calling open() again reloads the hub on the same device
// with its settings kept, so a second open() stands for a later start of the app.
struct Hub : ::testing::Test {
  testing::Harness h{options()};
  static testing::HarnessOptions options() {
    testing::HarnessOptions o;
    o.devices = 1;
    o.setup = [](platform::Device& d) {
      register_hub_scene(d.scenes());
      d.scenes().add(5, "Some game", [](platform::Scene&) {});
    };
    return o;
  }
  platform::Device& d() { return h.master(); }
  // Runs one frame after the load, so a test's first checks see the hub as it stands after its
  // opening frame.
  void open() {
    h.load_scene(kHubBuildIndex);
    h.step();
  }
  std::string sound_sprite() {
    return testing::find(d(), "SoundOnOfimage")->get_component<platform::Image>()->sprite;
  }
  platform::AdService& ads() { return *d().subsystem<platform::AdService>(); }
};

// Starts from a device with nothing stored. The hub must write the sound default of 1 to the
// settings itself, and its early request for the banner must wait until the consent question is
// answered.
TEST_F(Hub, FirstStartAsksForConsentAndANicknameWithSoundOn) {
  open();
  EXPECT_EQ(d().settings().get_int("SoundVolume"), 1);
  EXPECT_EQ(sound_sprite(), "sound_on");
  EXPECT_TRUE(active(d(), "NicknamePanel"));
  EXPECT_TRUE(active(d(), "GDPRPanel"));
  EXPECT_EQ(text(d(), "PlayerNameText"), "");
  EXPECT_FALSE(active(d(), "LoadingScreen"));
  EXPECT_TRUE(active(d(), "Game5Button"));
  EXPECT_FALSE(ads().banner_visible()) << "not initialised before the consent answer";
  // Declining counts as an answer too: it leads to the same initialised service and visible banner
  // that accepting does in the consent test further down.
  ASSERT_TRUE(click(d(), "DeclineButton"));
  EXPECT_FALSE(active(d(), "GDPRPanel"));
  EXPECT_TRUE(ads().initialized());
  EXPECT_TRUE(ads().banner_visible()) << "the hub asked for the banner at its start";
}

// Typing replaces the field's text, so the test goes from two characters to three and back to two.
// This proves that the button follows the current length and does not stay enabled once three has
// been reached.
TEST_F(Hub, NicknameNeedsThreeCharactersAndIsNotAskedAgain) {
  open();
  ASSERT_TRUE(testing::type(d(), "NickNameText", "ab"));
  h.step();
  EXPECT_FALSE(click(d(), "SaveNameButton"));
  testing::type(d(), "NickNameText", "abc");
  h.step();
  testing::type(d(), "NickNameText", "ab");
  h.step();
  EXPECT_FALSE(click(d(), "SaveNameButton")) << "deleting back to two disables it again";
  // Two of these three characters are spaces. Trimming would leave a single character and keep the
  // button disabled, and the stored text would differ from what was typed.
  testing::type(d(), "NickNameText", " é ");
  h.step();
  ASSERT_TRUE(click(d(), "SaveNameButton")) << "spaces count and nothing is trimmed";
  EXPECT_EQ(d().settings().get_string("PlayerName"), " é ");
  EXPECT_FALSE(active(d(), "NicknamePanel"));
  EXPECT_EQ(text(d(), "PlayerNameText"), " é ");
  // The second start must take the name from the settings: the panel stays hidden and the label is
  // filled without any typing.
  open();
  EXPECT_FALSE(active(d(), "NicknamePanel"));
  EXPECT_EQ(text(d(), "PlayerNameText"), " é ");
}

// The cases run in order on one device, and each replaces or removes the name left by the one
// before. A nickname stored as a number must read as an empty string, the same as a missing one,
// rather than as the text of that number.
TEST_F(Hub, StoredValuesOfAnotherTypeOrAnEmptyNicknameReadAsAbsent) {
  struct Case {
    const char* name;
    std::function<void(platform::Settings&)> store;
    bool asks_for_a_name;
  };
  const std::vector<Case> cases = {
      {"a nickname", [](platform::Settings& s) { s.set_string("PlayerName", "Ann"); }, false},
      {"none", [](platform::Settings& s) { s.remove("PlayerName"); }, true},
      {"an empty one", [](platform::Settings& s) { s.set_string("PlayerName", ""); }, true},
      {"an integer", [](platform::Settings& s) { s.set_int("PlayerName", 7); }, true},
      {"a float", [](platform::Settings& s) { s.set_float("PlayerName", 1.5f); }, true},
  };
  for (const Case& c : cases) {
    c.store(d().settings());
    // Set again in every round, because the previous open() replaced the text with the integer 1.
    d().settings().set_string("SoundVolume", "on");
    open();
    EXPECT_EQ(active(d(), "NicknamePanel"), c.asks_for_a_name) << c.name;
    EXPECT_EQ(text(d(), "PlayerNameText"), c.asks_for_a_name ? "" : "Ann") << c.name;
    EXPECT_EQ(d().settings().get_int("SoundVolume"), 1) << "a sound switch stored as text starts on";
  }
}

// The switch swaps 0 and 1 and ignores anything else. A stored 5 therefore survives the click.
TEST_F(Hub, SoundSwitchTogglesAndLeavesUnknownValuesAlone) {
  open();
  click(d(), "SoundButton");
  EXPECT_EQ(d().settings().get_int("SoundVolume"), 0);
  EXPECT_EQ(sound_sprite(), "sound_off");
  click(d(), "SoundButton");
  EXPECT_EQ(d().settings().get_int("SoundVolume"), 1);
  EXPECT_EQ(sound_sprite(), "sound_on");
  // Written directly to the settings while the hub is open, so the picture still shows sound_on
  // from the last toggle, and the click must leave it that way.
  d().settings().set_int("SoundVolume", 5);
  click(d(), "SoundButton");
  EXPECT_EQ(d().settings().get_int("SoundVolume"), 5);
  EXPECT_EQ(sound_sprite(), "sound_on");
}

TEST_F(Hub, LaunchShowsTheLoadingScreenForAFrameBeforeTheSceneChanges) {
  open();
  // There is no step between the click and the two checks below, so they see the state in which
  // the loading screen is already up while the hub, index 0, is still the active scene.
  ASSERT_TRUE(click(d(), "Game5Button"));
  EXPECT_TRUE(active(d(), "LoadingScreen"));
  EXPECT_EQ(d().active_scene_index(), 0);
  // The routine resumes in the next frame and asks for the scene; that frame still draws the
  // loading screen, and the scene is replaced at its end.
  h.step();
  EXPECT_EQ(d().active_scene_index(), 5);
}

TEST_F(Hub, EscapeAsksBeforeQuitting) {
  open();
  // Answering the consent question and storing a name before reopening brings the hub up with
  // neither panel showing, so Escape meets the plain hub.
  ASSERT_TRUE(click(d(), "DeclineButton"));
  d().settings().set_string("PlayerName", "Ann");
  open();
  auto* input = d().subsystem<platform::Input>();
  input->press_key("escape");
  h.step();
  // The key is released so that the next press_key counts as a new press and can open the panel a
  // second time.
  input->release_key("escape");
  EXPECT_TRUE(active(d(), "QuitPanel"));
  EXPECT_FALSE(d().quit_requested());
  ASSERT_TRUE(click(d(), "StayButton"));
  EXPECT_FALSE(active(d(), "QuitPanel"));
  input->press_key("escape");
  h.step();
  // Finding QuitButton clickable shows that the panel opened again after StayButton closed it. The
  // quit request comes from this button, not from the key.
  ASSERT_TRUE(click(d(), "QuitButton"));
  EXPECT_TRUE(d().quit_requested());
}

// Thirteen games, long names among them, some with a picture of their own: every tile is shown
// whole, above the advert banner, with nothing overlapping or clipped, and can be pressed.
TEST(HubGrid, ThirteenTilesFitTheScreen) {
  testing::HarnessOptions o;
  o.devices = 1;
  o.setup = [](platform::Device& d) {
    register_hub_scene(d.scenes());
    const char* names[] = {"Balloon pop", "Stack builder", "Dodge", "Get the coins", "Helix jump",
                           "Match-3 duel", "Platform jumper", "Racer", "Score it", "Stop at 9",
                           "Tap bird", "Tower", "Monster road"};
    // Build indices run from 1 to 13. Even values of i get a picture, so the seven tiles with odd
    // build indices (1, 3, up to 13) have one and the other six do not.
    for (int i = 0; i < 13; ++i) {
      std::function<void(platform::GameObject&)> picture;
      if (i % 2 == 0) {
        picture = [](platform::GameObject& p) {
          platform::ui::image(p, "Star", platform::Placement::centered(80, 80), "star");
        };
      }
      d.scenes().add(i + 1, names[i], [](platform::Scene&) {}, picture);
    }
  };
  testing::Harness h{o};
  platform::Device& d = h.master();
  // A long nickname puts the name label under the layout check as well, and having one stored
  // keeps the nickname panel from opening over the tiles.
  d.settings().set_string("PlayerName", "Annabel-Lee Marchbanks");
  h.load_scene(kHubBuildIndex);
  h.step();
  // Closes the consent panel, which would otherwise be part of the checked layout, and lets the
  // banner appear.
  ASSERT_TRUE(click(d, "DeclineButton"));
  h.step();
  const auto* ui = d.subsystem<platform::UiSystem>();
  std::vector<std::string> problems;
  // Problems are collected as text so that a failure prints what is wrong and not just how many
  // there are.
  for (const auto& p : platform::check_layout(*ui)) problems.push_back(platform::describe(p));
  EXPECT_EQ(problems, std::vector<std::string>{});
  // Heights count down from the top of a 720 by 1280 screen, and the banner takes the lowest part.
  // A tile clears it when its bottom edge is no greater than 1280 minus the banner's height.
  const float banner_top = 1280.0f - platform::AdService::banner_height(720.0f, 1280.0f);
  for (int i = 1; i <= 13; ++i) {
    platform::GameObject* tile = testing::find(d, ("Game" + std::to_string(i) + "Button").c_str());
    ASSERT_TRUE(tile) << i;
    const platform::Rect r = tile->get_component<platform::RectTransform>()->screen_rect();
    EXPECT_LE(r.bottom(), banner_top) << "tile " << i << " runs under the banner";
    // Asks which control a press at the tile's centre would reach. Anything lying over the tile
    // that takes presses, its own picture included, would make this differ from the tile's button.
    EXPECT_EQ(ui->selectable_at(r.center()), tile->get_component<platform::Button>()) << i;
  }
}

TEST_F(Hub, ConsentIsAskedOnceAndTheServiceIsInitialisedOnLaterStarts) {
  open();
  // Opening the policy does not answer the question: the accept click that follows must still find
  // the panel and record the consent.
  ASSERT_TRUE(click(d(), "PrivacyButton"));
  EXPECT_EQ(d().last_opened_url(), kPrivacyPolicyUrl);
  click(d(), "AcceptButton");
  EXPECT_TRUE(ads().consent());
  EXPECT_TRUE(ads().banner_visible());
  // On this start no button is pressed, so the service must be initialised from the stored answer
  // for the banner to show.
  open();
  EXPECT_FALSE(active(d(), "GDPRPanel"));
  EXPECT_TRUE(ads().initialized());
  EXPECT_TRUE(ads().banner_visible());
}

// --- sound components ---------------------------------------------------------------------------

struct Sounds : ::testing::Test {
  testing::Harness h{options()};
  static testing::HarnessOptions options() {
    testing::HarnessOptions o;
    o.devices = 1;
    o.setup = [](platform::Device& d) {
      d.scenes().add(3, "sounds", [](platform::Scene& s) {
        // The scene holds both sound components on separate objects. Soundmanager is given its
        // sources here, while SoundManager adds its own two in awake.
        auto& holder = s.create_object("Soundmanager");
        auto& sm = holder.add_component<Soundmanager>();
        auto& click = holder.add_component<platform::AudioSource>();
        click.clip = "click";
        // The references must be set while the scene is being built, because Soundmanager::start
        // goes through them to enable or disable the sources.
        sm.click_sound = click.ref<platform::AudioSource>();
        auto& fx = holder.add_component<platform::AudioSource>();
        sm.SFX_AC = fx.ref<platform::AudioSource>();
        sm.BirdJump = "flap";
        auto& music = s.create_object("SoundManager").add_component<SoundManager>();
        music.musicsGame = "music";
      });
    };
    return o;
  }
  platform::RecordingSoundOutput& out() {
    // The cast is unchecked and relies on the harness's devices using the recording output.
    return static_cast<platform::RecordingSoundOutput&>(h.master().subsystem<platform::AudioSystem>()->output());
  }
  Soundmanager& sm() { return *h.master().scene()->find_component<Soundmanager>(); }
  // The volume is stored before the load because Soundmanager::start reads it to enable its
  // sources. A change made after that would not reach play_click, which does not read the setting.
  void open(int volume) {
    h.master().settings().set_int("SoundVolume", volume);
    h.load_scene(3);
    h.step();
  }
  int plays(const char* clip) { return out().count(platform::RecordingSoundOutput::Op::Play, clip); }
};

TEST_F(Sounds, TheSwitchSilencesClicksAndEffectsButNotTheMusicPlayer) {
  using Op = platform::RecordingSoundOutput::Op;
  // The switch value doubles as the expected number of plays: 0 gives none and 1 gives exactly
  // one.
  for (int volume : {0, 1}) {
    SCOPED_TRACE(volume);
    // Cleared before open(), since the music loop counted below begins while the scene starts.
    out().clear();
    open(volume);
    // The two sounds are silenced by different means: the click by its disabled source, the flap
    // by the setting that PlayBirdJump reads on each call.
    sm().play_click();
    sm().PlayBirdJump();
    EXPECT_EQ(plays("click"), volume);
    EXPECT_EQ(plays("flap"), volume);
    EXPECT_EQ(out().count(Op::StartLoop, "music"), 1) << "music plays whatever the switch says";
  }
}

TEST_F(Sounds, PlaySfxScalesByTheEffectVolumeAndMusicKeepsItsOwnVolume) {
  open(1);
  auto& d = h.master();
  // Cleared after open() to drop the music start, so an empty list proves that the empty clip name
  // played nothing.
  out().clear();
  SoundManager::PlaySfx(d, "");
  EXPECT_TRUE(out().calls().empty());
  SoundManager::set_SoundVolume(d, 0.8f);
  SoundManager::PlaySfx(d, "gameover", 0.5f);
  ASSERT_EQ(plays("gameover"), 1);
  // A one-shot at volume scale 0.8 x 0.5 on a source whose own volume is 0.8.
  EXPECT_FLOAT_EQ(out().calls().back().volume, 0.8f * 0.8f * 0.5f);
  // The music source keeps the 0.5 it was given in awake even though 1.0 is passed here, and the
  // new clip takes over the running loop.
  SoundManager::PlayMusic(d, "music2", 1.0f);
  EXPECT_FLOAT_EQ(SoundManager::MusicVolume(d), 0.5f);
  EXPECT_EQ(out().loops().begin()->second, "music2");
}

}  // namespace
}  // namespace qb::shell
