/*
 * Plays short scripts against small scenes and checks the exit code, the exact failure message and
 * what the scene shows afterwards. ScriptRig owns the device and the runner, and its play()
 * alternates a tick with a frame of 1/60 s, so durations in a script turn into exact frame counts.
 * Most tests build a fresh rig per script, because clicks and movement stay in the scene. A second
 * scene, laid out badly on purpose, serves the layout check.
 */
#include "app/ScriptRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/testscene/TestScene.h"
#include "party/Bot.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiSystem.h"

namespace qb::app {
namespace {

using namespace qb::platform;

// The test scene on a bare device (input and UI only), run frame by frame on virtual time.
struct ScriptRig {
  Device device{[] {
    DeviceConfig c;
    c.log_level = "off";
    return c;
  }()};
  std::unique_ptr<ScriptRunner> runner;
  int frames = 0;

  // The scene is registered under index 0, which is also the index loaded, so a test can swap the
  // scene by passing another builder.
  explicit ScriptRig(std::function<void(Scene&)> build = test_scene::build_scene) {
    device.add_subsystem<Input>();
    device.add_subsystem<UiSystem>(device);
    device.scenes().add(0, "test", std::move(build));
    device.load_scene_now(0);
  }

  // Plays the script to its end (or `max_frames`); returns the exit code.
  int play(std::string_view text, ScriptOptions options = {}, int max_frames = 6000) {
    std::string error;
    // This name opens the messages the tests compare, as in "test.qbs:4: ...".
    runner = ScriptRunner::parse(text, "test.qbs", std::move(options), error);
    EXPECT_TRUE(runner) << error;
    if (!runner) return -1;
    // The count is a member so that a test can read afterwards how many frames ran before the
    // finishing tick. The default limit of 6000 is 100 s of app time.
    for (frames = 0; frames < max_frames; ++frames) {
      runner->tick(device);
      // Leaves before another frame runs, so input fed by the script's last line is not used by
      // the time play() returns.
      if (runner->finished()) break;
      device.run_frame(1.0f / 60.0f);
    }
    EXPECT_TRUE(runner->finished()) << "the script did not end";
    return runner->exit_code();
  }
  // The name must belong to an object that has a Text; neither lookup is checked.
  std::string text(const char* name) { return device.scene()->find(name)->get_component<Text>()->text; }
};

TEST(ScriptRunner, DrivesTheSceneAsAPersonWould) {
  ScriptRig rig;
  // A timeout of 0 makes an expect hold at the first look. The positions fit a speed of about 3
  // units a second: half a second right gives 1.5, a full second left on the stick gives -1.5, and
  // the drag by raw coordinates then moves the player part of the way back.
  const int code = rig.play(R"(# clicks, typing, keys and the stick
click CountButton
click CountButton
expect-text Counter "^Clicks: 2$" 0
expect-text Label "^Share code$" 0
type NameField Ann Lee
click GreetButton
expect-text Greeting "Hello, Ann Lee!"
expect-hidden Popup
click ShowPopupButton
expect-active PopupCard 0
click ClosePopupButton
expect-hidden Popup 0
hold right 0.5
expect-text PlayerPos "x = 1\.[45]" 0
joystick Stick -1 0 1
expect-text PlayerPos "x = -1\.[45]" 0
drag 125 495 300 495 0.5
expect-text PlayerPos "x = -0\.[0-9]"
wait 1
quit
)");
  EXPECT_EQ(code, 0) << rig.runner->message();
  EXPECT_TRUE(rig.device.quit_requested());
}

TEST(ScriptRunner, AFailingExpectNamesTheLineAndWhatItSaw) {
  ScriptRig rig;
  EXPECT_EQ(rig.play("click CountButton\n\n# the counter shows 1\nexpect-text Counter \"Clicks: 5\" 0.5\nquit\n"), 1);
  EXPECT_EQ(rig.runner->message(),
            "test.qbs:4: `expect-text Counter \"Clicks: 5\" 0.5`: the text is \"Clicks: 1\", which does not match "
            "\"Clicks: 5\"");
  EXPECT_FALSE(rig.device.quit_requested());  // later lines do not run
  // The expect waited its half second of app time, no more.
  EXPECT_NEAR(rig.frames, 2 + 30, 2);
}

TEST(ScriptRunner, ClicksFailOnButtonsAPersonCouldNotPress) {
  struct Case {
    const char* script;
    const char* seen;
  };
  // Each script fails on its last line, and the message ends with the reason. Nobody shows that a
  // name which was never found does not pass as hidden, so a misspelt name cannot make
  // expect-hidden hold.
  const Case cases[] = {
      {"click ClosePopupButton", "test.qbs:1: `click ClosePopupButton`: hidden"},
      {"click LockedButton", "test.qbs:1: `click LockedButton`: not interactable"},
      {"click NoSuchButton", "test.qbs:1: `click NoSuchButton`: not found"},
      {"click Greeting", "test.qbs:1: `click Greeting`: not a button"},
      // The popup's scrim lies over the count button.
      {"click ShowPopupButton\nclick CountButton", "test.qbs:2: `click CountButton`: covered by 'PopupScrim'"},
      {"expect-hidden Nobody 0", "test.qbs:1: `expect-hidden Nobody 0`: not found"},
      {"expect-active Popup 0.1", "test.qbs:1: `expect-active Popup 0.1`: hidden"},
  };
  for (const Case& c : cases) {
    ScriptRig rig;
    EXPECT_EQ(rig.play(c.script), 1) << c.script;
    EXPECT_EQ(rig.runner->message(), c.seen);
  }
  // On a fresh scene, opening the popup must not count as a press of the button under its scrim.
  ScriptRig rig;
  rig.play("click ShowPopupButton\nclick ClosePopupButton");
  EXPECT_EQ(rig.text("Counter"), "Clicks: 0");
}

TEST(ScriptRunner, TypesAFileOnceAnotherProcessHasWrittenIt) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "qb_script_type_file";
  // A code.txt left by an earlier run would end the wait on the first tick.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string code_file = (dir / "code.txt").string();
  ScriptRig rig;
  std::string error;
  rig.runner = ScriptRunner::parse("type-file NameField " + code_file + " 5\nsave-text NameField " +
                                       (dir / "copy.txt").string(),
                                   "test.qbs", {}, error);
  ASSERT_TRUE(rig.runner) << error;
  // These 30 frames are half a second, well inside the 5 s timeout the line gives, so the step
  // must still be waiting.
  for (int f = 0; f < 30; ++f) {
    rig.runner->tick(rig.device);
    EXPECT_TRUE(rig.runner->waiting_on_file());
    rig.device.run_frame(1.0f / 60.0f);
  }
  // The temporary stream closes at the end of this statement, so the whole text is in the file
  // before the next tick looks.
  std::ofstream(code_file) << "QB7K2M\nsecond line\n";
  for (int f = 0; f < 30 && !rig.runner->finished(); ++f) {
    rig.runner->tick(rig.device);
    rig.device.run_frame(1.0f / 60.0f);
  }
  ASSERT_TRUE(rig.runner->finished());
  EXPECT_EQ(rig.runner->exit_code(), 0) << rig.runner->message();
  std::ifstream copy(dir / "copy.txt");
  std::string line;
  std::getline(copy, line);
  // The second line of the file was not typed.
  EXPECT_EQ(line, "QB7K2M");
}

// Walks right on the keys for half a second, then opens the popup with its button.
class WalkThenOpen : public party::Bot {
 public:
  void decide(float) override {
    // True on the first call alone; each later call presses the button for as long as it is
    // visible.
    if (walked_++ == 0) {
      hands().key("right", 0.5f);
    } else if (visible("ShowPopupButton")) {
      hands().press("ShowPopupButton");
    }
  }

 private:
  int walked_ = 0;
};

TEST(ScriptRunner, BotPlayLetsTheScenesComputerOpponentPlayThisSideUntilANameShows) {
  ScriptRig rig([](Scene& scene) {
    test_scene::build_scene(scene);
    party::add_bot<WalkThenOpen>(scene);
  });
  // The popup showing ends bot-play, and the position proves the bot's half second of walking
  // reached this device. The range starts at 1.4 like the one for `hold right 0.5`, with more room
  // at the top.
  EXPECT_EQ(rig.play("bot-play PopupCard 5\nexpect-text PlayerPos \"x = 1\\.[4-7]\" 0\nquit\n"), 0)
      << rig.runner->message();

  // The plain test scene has no bot in it, so the line fails instead of waiting out its second.
  ScriptRig no_seat;
  EXPECT_EQ(no_seat.play("bot-play PopupCard 1\n"), 1);
  EXPECT_NE(no_seat.runner->message().find("no computer opponent"), std::string::npos) << no_seat.runner->message();
}

TEST(ScriptRunner, RejectsLinesItDoesNotUnderstandBeforeRunningAny) {
  // Missing, surplus and negative arguments, words where a number belongs, an unclosed quote, a
  // pattern that is no valid regex, and an unknown command.
  const char* bad[] = {
      "wait",
      "wait soon",
      "wait -1",
      "click",
      "tap 10",
      "drag 1 2 3 4",
      "hold space",
      "joystick Stick 1 0",
      "bot-play PopupCard never",
      "expect-text Counter",
      "expect-text Counter \"unclosed",
      "expect-text Counter two words",
      "expect-text Counter \"(\"",
      "expect-active A 1 2",
      "type-file Field",
      "screenshot",
      "quit now",
      "dance wildly",
  };
  for (const char* line : bad) {
    std::string error;
    // The bad line is the third, after a comment and a good line, so the expected number also
    // shows that comments are counted.
    const auto runner = ScriptRunner::parse(std::string("# first\nwait 1\n") + line + "\n", "s.qbs", {}, error);
    EXPECT_FALSE(runner) << line;
    // Searching backwards from position 0 can match just at the start, so this is a prefix test;
    // the reason after it is left open.
    EXPECT_EQ(error.rfind(std::string("s.qbs:3: `") + line + "`: ", 0), 0u) << error;
  }
}

TEST(ScriptRunner, ScreenshotsWaitForAFrameAndReportFailures) {
  ScriptRig rig;
  int shots = 0;
  long long frame_seen = -1;
  ScriptOptions options;
  options.screenshot = [&](const std::string& path, std::string& error) {
    ++shots;
    // Overwritten by the second shot, so the 1 expected below means that both were taken after the
    // first frame and before the second: a screenshot that succeeds lets the next line run in the
    // same tick.
    frame_seen = rig.device.time().frame_count;
    if (path == "bad.png") error = "disk full";
    return path != "bad.png";
  };
  EXPECT_EQ(rig.play("screenshot a.png\nscreenshot bad.png\n", options), 1);
  EXPECT_EQ(shots, 2);
  EXPECT_EQ(frame_seen, 1);
  EXPECT_EQ(rig.runner->message(), "test.qbs:2: `screenshot bad.png`: disk full");

  // With no screenshot function set, the line fails rather than being skipped.
  ScriptRig no_front_end;
  EXPECT_EQ(no_front_end.play("screenshot a.png"), 1);
}

}  // namespace
}  // namespace qb::app

namespace qb::app {
namespace {

// A tidy menu whose Broken button shows a panel with an overlapping pair of texts, a clipped text
// and a button past the screen's right edge.
void broken_scene(Scene& scene) {
  Canvas& c = ui::canvas(scene, "Canvas");
  GameObject& broken = ui::element(c, "BrokenPanel", Placement::fill());
  // Hidden at first, so the screen is tidy until the Broken button is pressed.
  broken.set_active(false);
  ui::button(c, "Broken", Placement::at(Anchor::Bottom, {300, 100}, {0, -40}), "Break",
             [b = broken.ref()] { b->set_active(true); });
  ui::text(broken, "Countdown", Placement::top(60, 200), "Starting in 20");
  ui::text(broken, "LobbyTitle", Placement::top(60, 215), "Your party");
  // With wrapping off the score stays on one line, too wide for its box, which the check reports
  // as clipped.
  ui::text(broken, "Score", Placement::centered(120, 40, 0, -100), "Score: 12345").wrap = false;
  ui::button(broken, "Exit", Placement::at(Anchor::Right, {200, 80}, {150, 0}), "Exit");
}

TEST(ScriptRunner, TheLayoutCheckNamesOverlapsClippedTextsAndOffCanvasButtons) {
  // Looked for as parts of the message, so its other wording may change. The overlap names the
  // text built later first.
  const char* const expected[] = {
      "overlap: 'Canvas/BrokenPanel/LobbyTitle' and 'Canvas/BrokenPanel/Countdown'",
      "clipped: 'Canvas/BrokenPanel/Score'",
      "off canvas: 'Canvas/BrokenPanel/Exit'",
  };
  {
    // Asked for on a line: the tidy screen passes, the broken one fails that line.
    ScriptRig rig(broken_scene);
    EXPECT_EQ(rig.play("layout-check\nclick Broken\nlayout-check\nquit\n"), 1);
    const std::string& m = rig.runner->message();
    EXPECT_EQ(m.rfind("test.qbs:3: `layout-check`: the layout check found:", 0), 0u) << m;
    for (const char* e : expected) EXPECT_NE(m.find(e), std::string::npos) << e << " in " << m;
  }
  {
    // Every frame: the first frame that shows the broken panel fails the line that was running.
    ScriptRig rig(broken_scene);
    ScriptOptions options;
    options.layout_check = true;
    EXPECT_EQ(rig.play("wait 0.5\nclick Broken\nwait 1\nquit\n", options), 1);
    const std::string& m = rig.runner->message();
    EXPECT_EQ(m.rfind("test.qbs:3: `wait 1`: the layout check found:", 0), 0u) << m;
    for (const char* e : expected) EXPECT_NE(m.find(e), std::string::npos) << e << " in " << m;
    EXPECT_FALSE(rig.device.quit_requested());
  }
  {
    // Turned off for a stretch of the script.
    ScriptRig rig(broken_scene);
    ScriptOptions options;
    options.layout_check = true;
    EXPECT_EQ(rig.play("layout-check off\nclick Broken\nwait 1\nquit\n", options), 0)
        << rig.runner->message();
  }
}

}  // namespace
}  // namespace qb::app
