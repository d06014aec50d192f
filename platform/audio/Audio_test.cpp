/*
 * Runs AudioSource and AudioSystem inside a real Device and checks the calls that reach a
 * recording output. The fixture loads a scene with a looping "Music" source that starts by itself
 * and an idle "Fx" source. Tests change the sources, step frames where a change waits for the
 * per-frame sync, and then read the recorded calls or active loops.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingSoundOutput.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace qb::platform {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
using Op = RecordingSoundOutput::Op;

struct AudioTest : ::testing::Test {
  Device d;
  RecordingSoundOutput* out = nullptr;
  AudioSystem* audio = nullptr;
  void SetUp() override {
    auto rec = std::make_unique<RecordingSoundOutput>(d);
    // The system takes ownership of the recorder; this plain pointer lets the tests keep reading
    // it.
    out = rec.get();
    audio = &d.add_subsystem<AudioSystem>(d, std::move(rec));
    out->set_clip_length("pop", 0.5f);
    out->set_clip_length("music", 30.0f);
    out->default_length = 0.0f;  // anything else is unknown
    // The objects are built by this callback when the scene loads, so loading scene 0 again makes
    // new sources with new ids.
    d.scenes().add(0, "s", [](Scene& s) {
      auto& music = s.create_object("Music").add_component<AudioSource>();
      music.clip = "music";
      music.loop = true;
      music.volume = 0.5f;
      music.play_on_awake = true;
      s.create_object("Fx").add_component<AudioSource>().clip = "pop";
    });
    d.load_scene_now(0);
  }
  AudioSource& source(const char* name) { return *d.scene()->find(name)->get_component<AudioSource>(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) d.run_frame(kFrame);
  }
};

TEST_F(AudioTest, LoopPlaysFromAwakeAtSourceTimesMasterVolumeUntilStopped) {
  AudioSource& music = source("Music");
  frames(1);
  ASSERT_EQ(out->count(Op::StartLoop, "music"), 1);
  EXPECT_FLOAT_EQ(out->calls().front().volume, 0.5f);
  EXPECT_EQ(out->calls().front().source_id, music.id());

  audio->set_master_volume(0.5f);
  music.volume = 0.8f;
  frames(1);
  ASSERT_EQ(out->calls().back().op, Op::SetLoopVolume);
  // 0.8 source volume times 0.5 master gives 0.4. Both values changed before the frame, so the
  // sync sends one combined update.
  EXPECT_FLOAT_EQ(out->calls().back().volume, 0.4f);
  frames(60 * 40);  // far past the clip's length
  EXPECT_TRUE(music.is_playing());
  EXPECT_EQ(out->count(Op::SetLoopVolume), 1) << "only changes are sent";

  music.stop();
  EXPECT_FALSE(music.is_playing());
  EXPECT_TRUE(out->loops().empty());
  // Another sync must not bring the stopped loop back.
  frames(1);
  EXPECT_EQ(out->count(Op::StartLoop), 1);
}

TEST_F(AudioTest, NonLoopingPlaysAndOneShotsLastTheClipLengthInRealTime) {
  AudioSource& fx = source("Fx");
  fx.volume = 0.6f;
  fx.play();
  ASSERT_EQ(out->count(Op::Play, "pop"), 1);
  EXPECT_FLOAT_EQ(out->calls().back().volume, 0.6f);
  d.set_time_scale(0.0f);  // a paused game does not stretch a sound
  // At 60 frames a second, 29 frames are about 0.483 s, just short of the 0.5 s clip; two more
  // make about 0.517 s and pass its end.
  frames(29);
  EXPECT_TRUE(fx.is_playing());
  frames(2);
  EXPECT_FALSE(fx.is_playing());

  fx.play_one_shot("pop", 0.5f);
  // The source volume 0.6 times the scale 0.5, with the master still at 1.
  EXPECT_FLOAT_EQ(out->calls().back().volume, 0.3f);
  EXPECT_TRUE(fx.is_playing());
  fx.play_one_shot("missing");
  EXPECT_EQ(out->count(Op::Play), 2);
  EXPECT_TRUE(d.log().contains("no such clip"));
}

TEST_F(AudioTest, DisabledHiddenAndMutedSourcesPlayNothing) {
  AudioSource& fx = source("Fx");
  struct Case {
    const char* what;
    std::function<void(bool)> set;  // true = break, false = mend
  };
  const Case cases[] = {
      {"disabled", [&](bool on) { fx.set_enabled(!on); }},
      {"hidden", [&](bool on) { fx.game_object().set_active(!on); }},
      {"muted", [&](bool on) { fx.mute = on; }},
  };
  for (const Case& c : cases) {
    // Emptied for each case so the counts below start from zero.
    out->clear();
    c.set(true);
    fx.play();
    fx.play_one_shot("pop");
    EXPECT_EQ(out->count(Op::Play), 0) << c.what;
    c.set(false);
    // A muted play still sets an end time, so the state is reset before the play that should be
    // heard. Fx does not play on awake, so mending the source adds no play of its own.
    fx.stop();
    fx.play();
    EXPECT_EQ(out->count(Op::Play), 1) << c.what;
  }
}

TEST_F(AudioTest, MutingOrHidingALoopStopsItOnTheOutputAndUnmutingBringsItBack) {
  AudioSource& music = source("Music");
  frames(1);
  music.mute = true;
  // Setting `mute` only changes a field; the output hears of it at the next sync. Pausing,
  // unpausing and hiding below act on the loop at once, so they are checked without a frame in
  // between.
  frames(1);
  EXPECT_TRUE(out->loops().empty());
  EXPECT_TRUE(music.is_playing()) << "muted sources still count as playing";
  music.mute = false;
  frames(1);
  EXPECT_EQ(out->loops().count(music.id()), 1u);

  music.pause();
  EXPECT_TRUE(out->loops().empty());
  EXPECT_FALSE(music.is_playing());
  music.unpause();
  EXPECT_EQ(out->loops().count(music.id()), 1u);

  music.game_object().set_active(false);
  EXPECT_TRUE(out->loops().empty());
  EXPECT_FALSE(music.is_playing());
  music.game_object().set_active(true);  // play_on_awake starts it again
  frames(1);
  EXPECT_EQ(out->loops().count(music.id()), 1u);

  // Copied now because the source belongs to the scene that is about to be replaced.
  const int old_id = music.id();
  d.load_scene_now(0);  // the old scene's loop ends with it
  frames(1);
  // Exactly one loop means the old one was stopped and the new scene's one started.
  EXPECT_EQ(out->loops().size(), 1u);
  EXPECT_NE(out->loops().begin()->first, old_id) << "ids are never reused";
}

TEST_F(AudioTest, GlobalMuteGoesToTheOutputAndCallsCarryTheDeviceTime) {
  frames(30);
  audio->set_muted(true);
  audio->set_muted(true);
  // The second identical call is dropped by the AudioSystem.
  EXPECT_EQ(out->count(Op::SetMuted), 1);
  EXPECT_TRUE(out->muted());
  // 30 frames at 1/60 s each come to 0.5 s.
  EXPECT_NEAR(out->calls().back().time, 0.5, 1e-6);
  EXPECT_EQ(out->calls().back().frame, 30);
  // Global mute does not hold back one-shots in AudioSystem; the call still reaches the output,
  // which does the silencing. The volume 2 is clamped to 1 before the master volume of 1 applies.
  audio->play("pop", 2.0f);
  EXPECT_FLOAT_EQ(out->calls().back().volume, 1.0f) << "volumes are clamped";
}

}  // namespace
}  // namespace qb::platform
