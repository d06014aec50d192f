// Stack builder through its scene: alone on one device, online on two.
#include "games/stack_builder/GameManagerBuider.h"

#include <gtest/gtest.h>

#include <cmath>

#include "games/stack_builder/NetworkManager_Builder.h"
#include "games/stack_builder/Scene.h"
#include "games/stack_builder/StackBehaviourScript.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingSoundOutput.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/ui/RectTransform.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::games::stack_builder {
namespace {

using platform::GameObject;
using platform::Vec3;
using testing::active;
using testing::click;
using testing::text;

// Opens the game on the harness's devices and gives each test short access to a device's match,
// stack and blocks by index. Device 0 is Ann, player 1, and device 1 is Bob, player 2, in the
// online tests.
struct Stack : ::testing::Test {
  testing::Harness h{testing::game_options(register_scene)};
  Stack() {
    testing::open_game(h, kBuildIndex);
  }
  platform::Device& dev(int i) { return h.device(i); }
  GameManagerBuider& game(int i) { return *dev(i).scene()->find_component<GameManagerBuider>(); }
  StackBehaviourScript& stack(int i) { return *dev(i).scene()->find_component<StackBehaviourScript>(); }
  platform::NetworkService& net(int i) { return *dev(i).subsystem<platform::NetworkService>(); }
  platform::Input& input(int i) { return *dev(i).subsystem<platform::Input>(); }
  GameObject& moving(int i) { return *stack(i).movingBlock.get(); }
  GameObject& top(int i) { return *stack(i).topBlock.get(); }
  // Counts drawn objects by exact name; the comparison adds 1 for a match and 0 otherwise.
  int count(int i, const std::string& name) {
    int n = 0;
    for (auto* r : dev(i).scene()->find_components<platform::MeshRenderer>(false))
      n += r->game_object().name() == name;
    return n;
  }
  // Counts plays of one clip. The cast to a reference throws if the device does not use the
  // recording output, so a wrong setup cannot pass as zero sounds.
  int sound_count(int i, const std::string& clip) {
    auto& out =
        dynamic_cast<platform::RecordingSoundOutput&>(dev(i).subsystem<platform::AudioSystem>()->output());
    return out.count(platform::RecordingSoundOutput::Op::Play, clip);
  }
  bool playing(int i) { return stack(i).state == StackBehaviourScript::PLAYING; }
  // Drops device i's block `offset` from the top block's centre along its swing axis.
  void drop(int i, float offset) {
    // Both blocks are read before the key press, because a successful drop makes other blocks the
    // moving and top ones. With the top centred at 0.15, an offset of 0.01 puts the block at 0.16
    // whatever the swing was doing.
    GameObject& m = moving(i);
    Vec3 p = m.transform().position();
    const Vec3 t = top(i).transform().position();
    (stack(i).movingBlockXDir ? p.x : p.z) = (stack(i).movingBlockXDir ? t.x : t.z) + offset;
    m.transform().set_position(p);
    input(i).press_key("space");
    h.step();
    // The release gets its own frame, so the next call's press is a new one and not a key still
    // held.
    input(i).release_key("space");
    h.step();
  }
  // ASSERT macros return from the function they stand in, so this helper must stay void. It ends
  // with both stacks swinging, and the tests can drop at once.
  void online_match() {
    dev(0).scene()->find_component<NetworkManager_Builder>()->WaitTimeForPartyMode = 1;
    ASSERT_FALSE(testing::make_party(h).empty());
    ASSERT_TRUE(h.run_until([&] { return playing(0) && playing(1); }, 30.0));
  }
};

// Follows one tower from the menu through a perfect drop, a cut and a miss, then a replay and the
// way back to the menu. The steps build on each other: the later scores and sizes depend on the
// earlier drops.
TEST_F(Stack, AloneTheCountdownThenTheSwingCutsPerfectDropsAndTheFirstMissEndsWithTheBest) {
  auto& d = dev(0);
  EXPECT_EQ(text(d, "hiScoreLabel"), "Hi:0");
  ASSERT_TRUE(click(d, "PlayButton"));
  EXPECT_FALSE(game(0).IsMP);
  EXPECT_EQ(text(d, "CountDownText"), "4");
  // Stops just short of the five seconds, so a stack that starts too early fails here and one that
  // starts late fails in the wait below.
  h.run_for(4.9);
  EXPECT_FALSE(playing(0)) << "the stack starts 5 s after the start";
  ASSERT_TRUE(h.run_until([&] { return playing(0); }, 0.5));
  EXPECT_FALSE(active(d, "hiScoreLabel"));

  // The first block swings along z about the world origin, at 1.5 radians a second.
  EXPECT_FALSE(stack(0).movingBlockXDir);
  h.run_for(0.5);
  const Vec3 p = moving(0).transform().position();
  EXPECT_NEAR(p.z, 1.5f * std::sin(stack(0).tileTransition), 1e-4f);
  // Half a second at 1.5 radians a second is a phase of 0.75. The tolerance of 0.06 radians allows
  // 0.04 s for where the frames fall.
  EXPECT_NEAR(stack(0).tileTransition, 0.5f * 1.5f, 0.06f);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_NEAR(p.y, 1.375f, 1e-5f);

  // A perfect drop: snapped, a note, a halo, a point; the next block swings along x.
  drop(0, 0.02f);
  EXPECT_EQ(game(0).Player_1_Score, 1);
  EXPECT_EQ(text(d, "Player_1_TimeText"), "1");
  // The offset of 0.02 is gone and the depth is still 1, so the block was moved into line and not
  // cut.
  EXPECT_NEAR(top(0).transform().position().z, 0.0f, 1e-5f);
  EXPECT_EQ(top(0).transform().local_scale().z, 1.0f);
  EXPECT_EQ(sound_count(0, "note0"), 1);
  EXPECT_EQ(stack(0).halos().size(), 1u);
  EXPECT_TRUE(stack(0).movingBlockXDir);
  // One placed block raised the speed from 1.5 to 1.51.
  EXPECT_NEAR(stack(0).tileSpeed, 1.51f, 1e-5f);
  EXPECT_NEAR(dev(0).scene()->find_component<platform::Camera>()->transform().position().y, 3.25f, 1e-4f);

  // A cut: the piece falls off and is gone after a few seconds.
  drop(0, 0.3f);
  EXPECT_EQ(game(0).Player_1_Score, 2);
  // A block 1 wide dropped 0.3 off keeps 1 - 0.3 = 0.7, and the centre of what is left lies half
  // the offset along, at 0.15.
  EXPECT_NEAR(top(0).transform().local_scale().x, 0.7f, 1e-4f);
  EXPECT_NEAR(top(0).transform().position().x, 0.15f, 1e-4f);
  ASSERT_EQ(count(0, "BrokenBlock"), 1);
  GameObject* piece = nullptr;
  for (auto* t : dev(0).scene()->find_components<platform::MeshRenderer>(false)) {
    if (t->game_object().name() == "BrokenBlock") piece = &t->game_object();
  }
  const float y0 = piece->transform().position().y;
  h.run_for(0.5);
  EXPECT_LT(piece->transform().position().y, y0 - 0.3f) << "the cut piece falls";
  // The piece is removed during this wait, so its pointer must not be used after it; the check
  // below counts by name instead.
  h.run_for(4.0);
  EXPECT_EQ(count(0, "BrokenBlock"), 0) << "and is removed";
  EXPECT_EQ(stack(0).halos().size(), 0u) << "the halo faded";

  // A halo present at the miss fades away too; the miss shows the score and the best score.
  drop(0, 0.01f);
  EXPECT_EQ(stack(0).halos().size(), 1u);
  // An offset of 2 leaves no overlap with a block at most 1 wide, so this is a miss. The score
  // stays at 3: two perfect drops and one cut.
  drop(0, 2.0f);
  EXPECT_EQ(stack(0).state, StackBehaviourScript::GAME_OVER);
  EXPECT_EQ(game(0).Player_1_Score, 3);
  EXPECT_TRUE(active(d, "ResultsPanel"));
  EXPECT_EQ(text(d, "ResultsText"), "Your Score Is 3\nNew best score!");
  EXPECT_EQ(d.settings().get_int(GameManagerBuider::kBestScoreKey), 3);
  EXPECT_FALSE(d.settings().has("highscore"));
  h.run_for(1.0);
  EXPECT_EQ(stack(0).halos().size(), 0u);
  auto* cam = dev(0).scene()->find_component<platform::Camera>();
  EXPECT_NEAR(cam->orthographic_size, StackBehaviourScript::kStartOrthographicSize + 0.5f, 0.05f)
      << "zooming out";
  h.run_for(20.0);
  // The zoom has settled near 10 by now and does not keep growing with time.
  EXPECT_NEAR(cam->orthographic_size, 10.0f, 0.05f);
  const Vec3 c = cam->transform().position();
  // The camera starts at x and z of -1, which is the square root of 2 from the axis, and the
  // circle keeps that distance.
  EXPECT_NEAR(std::hypot(c.x, c.z), std::sqrt(2.0f), 1e-3f) << "circling the world's vertical axis";

  // Play again: a clean tower, the first block red, and the second result keeps the best.
  ASSERT_TRUE(click(d, "ReplayButton"));
  EXPECT_FALSE(active(d, "ResultsPanel"));
  ASSERT_TRUE(h.run_until([&] { return playing(0); }, 6.0));
  // One first block and no second one show that the old tower was cleared before the new one
  // began.
  EXPECT_EQ(count(0, "TopBlock:0"), 1);
  EXPECT_EQ(count(0, "TopBlock:1"), 0);
  EXPECT_EQ(cam->orthographic_size, StackBehaviourScript::kStartOrthographicSize);
  drop(0, 2.0f);
  // A score of 0 does not beat the saved 3, so the text gives the old best.
  EXPECT_EQ(text(d, "ResultsText"), "Your Score Is 0\nBest score 3");
  ASSERT_TRUE(click(d, "MatchMenuButton"));
  // Leaving a match played alone reloads the scene, so the label's 3 has come through the saved
  // settings.
  h.step(2);
  EXPECT_EQ(text(d, "hiScoreLabel"), "Hi:3");
}

// The first drop makes the tower narrower, so that the widening after eight perfect drops has room
// to show.
TEST_F(Stack, EveryEighthPerfectDropInARowWidensAndATapOnAButtonDropsToo) {
  ASSERT_TRUE(click(dev(0), "PlayButton"));
  ASSERT_TRUE(h.run_until([&] { return playing(0); }, 6.0));
  drop(0, 0.3f);  // 0.7 deep
  // These seven swing along x, z, x and so on, ending on x. The eighth therefore swings along z,
  // the axis that was cut, and its depth can grow from 0.7 to 0.8.
  for (int i = 0; i < 7; ++i) drop(0, 0.0f);
  EXPECT_NEAR(top(0).transform().local_scale().z, 0.7f, 1e-4f);
  EXPECT_EQ(sound_count(0, "note6"), 1);
  EXPECT_FALSE(stack(0).movingBlockXDir);
  drop(0, 0.0f);  // the eighth, swinging along z
  EXPECT_NEAR(top(0).transform().local_scale().z, 0.8f, 1e-4f);
  EXPECT_NEAR(top(0).transform().local_scale().x, 1.0f, 1e-4f);
  EXPECT_EQ(stack(0).perfectCount, 0);
  EXPECT_EQ(sound_count(0, "note7"), 1);
  drop(0, 0.0f);  // the run starts again: the first note again
  EXPECT_EQ(sound_count(0, "note0"), 2);
  const int before = game(0).Player_1_Score;
  input(0).pointer_down({360.0f, 640.0f});
  h.step();
  input(0).pointer_up({360.0f, 640.0f});
  h.step();
  // The block swings freely here, so the tap may land or miss. A hit adds the point; a miss adds
  // none and the game-over term makes up the 1, so either way exactly one drop is proved.
  EXPECT_EQ(game(0).Player_1_Score + (stack(0).state == StackBehaviourScript::GAME_OVER ? 1 : 0), before + 1)
      << "a tap drops the block";
}

TEST_F(Stack, ATapOnTheMenuButtonLeavesWithoutDropping) {
  ASSERT_TRUE(click(dev(0), "PlayButton"));
  ASSERT_TRUE(h.run_until([&] { return playing(0); }, 6.0));
  h.run_for(1.0);  // the block is far out: a drop now would miss and cover the button with the results
  auto* button = testing::find(dev(0), "MatchMenuButton")->get_component<platform::RectTransform>();
  const platform::Rect r = button->screen_rect();
  const platform::Vec2 centre{r.x + r.w / 2.0f, r.y + r.h / 2.0f};
  input(0).pointer_down(centre);
  h.step();
  // After a second the block is about 1.5 x sin(1.5) = 1.5 out, past the edge of the tower. A drop
  // would have ended the game, so still playing means the press was not taken as one.
  EXPECT_TRUE(playing(0));
  input(0).pointer_up(centre);
  h.step(3);
  EXPECT_TRUE(active(dev(0), "main_menu_screen"));
  EXPECT_FALSE(active(dev(0), "ResultsPanel"));
}

// The lower score finishes first, so the result must wait for the second miss and then go by
// points, not by who lasted longer on the clock.
TEST_F(Stack, OnlineEachDeviceBuildsItsOwnTowerAndTheResultWaitsForBothMisses) {
  online_match();
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(game(i).IsMP);
  EXPECT_FALSE(active(dev(0), "CountDownpanel"));
  drop(0, 0.0f);
  drop(0, 0.1f);
  drop(1, 0.0f);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(text(dev(i), "Player_1_TimeText"), "2");
    EXPECT_EQ(text(dev(i), "Player_2_TimeText"), "1");
  }
  drop(0, 3.0f);  // the master misses first
  h.run_for(0.5);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(active(dev(i), "ResultsPanel")) << "one finish is not the end";
  EXPECT_EQ(stack(0).state, StackBehaviourScript::GAME_OVER);
  drop(1, 0.0f);
  drop(1, 0.0f);
  drop(1, 3.0f);
  ASSERT_TRUE(
      h.run_until([&] { return active(dev(0), "ResultsPanel") && active(dev(1), "ResultsPanel"); }, 3.0));
  // Both devices send GameOver; the extra half second lets the second one arrive before the sounds
  // are counted.
  h.run_for(0.5);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(game(i).playersDone, 2);
    EXPECT_EQ(text(dev(i), "ResultsText"), "Ann Score is 2\nBob Score is 3");
    EXPECT_EQ(sound_count(i, "gameover"), 1) << "the second GameOver shows the same panel again";
  }
  EXPECT_TRUE(active(dev(0), "YoulosePanel"));
  EXPECT_TRUE(active(dev(1), "YouWinPanel"));

  // The replay: equal heights are a draw on both devices.
  ASSERT_TRUE(click(dev(0), "ReplayButton"));
  h.step();
  ASSERT_TRUE(click(dev(1), "AcceptButton"));
  // A block count of 0 makes sure the drops below fall on the new towers.
  ASSERT_TRUE(h.run_until([&] { return playing(0) && playing(1) && stack(0).blockCount == 0; }, 8.0));
  drop(0, 3.0f);
  drop(1, 3.0f);
  ASSERT_TRUE(h.run_until([&] { return active(dev(0), "DrawPanel") && active(dev(1), "DrawPanel"); }, 3.0));
}

// The second finish is sent straight through the network view, past the own_finished_ check in
// PlayerFinishedGame, so the set of counted players has to stop it on both devices.
TEST_F(Stack, AFinishFromTheSameDeviceTwiceCountsOnce) {
  online_match();
  drop(1, 3.0f);
  h.run_for(0.3);
  // The friend's finish again, as a faulty or hostile device might send it.
  game(1).game_object().get_component<platform::NetworkView>()->rpc("playerfinishedRPC",
                                                                    platform::RpcTarget::All);
  h.run_for(0.5);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(game(i).playersDone, 1);
    EXPECT_FALSE(active(dev(i), "ResultsPanel"));
  }
}

TEST_F(Stack, WhenTheOtherLeavesTheStayersMatchEndsAtItsOwnMiss) {
  // The friend stays: it is still stacking when the creator leaves, then misses.
  online_match();
  drop(1, 0.0f);
  drop(0, 0.0f);
  net(0).leave_room();
  ASSERT_TRUE(h.run_until([&] { return net(1).room_player_count() < 2; }, 5.0));
  // Gives the leaving two frames to be handled; the panel must still stay away, because this
  // player has not missed yet.
  h.step(2);
  EXPECT_FALSE(active(dev(1), "ResultsPanel"));
  drop(1, 0.0f);
  drop(1, 3.0f);
  ASSERT_TRUE(h.run_until([&] { return active(dev(1), "ResultsPanel"); }, 2.0));
  EXPECT_EQ(text(dev(1), "ResultsText"), "Ann Score is 1\nBob Score is 2");
  // The one who stays is player 2 but is now the master, so this checks that the scores are
  // swapped for the panel. Unswapped, 1 to 2 would show a loss.
  EXPECT_TRUE(active(dev(1), "YouWinPanel"));
}

// The reverse order: the miss is already counted when the other leaves, so the leaving itself must
// bring the result, with only one finish counted.
TEST_F(Stack, WhenTheOtherLeavesAfterTheStayersMissTheResultShowsAtOnce) {
  online_match();
  drop(0, 0.0f);
  drop(0, 3.0f);
  h.run_for(0.3);
  net(1).leave_room();
  ASSERT_TRUE(h.run_until([&] { return active(dev(0), "ResultsPanel"); }, 5.0));
  EXPECT_EQ(text(dev(0), "ResultsText"), "Ann Score is 1\nBob Score is 0");
  EXPECT_TRUE(active(dev(0), "YouWinPanel"));
}

}  // namespace
}  // namespace qb::games::stack_builder
