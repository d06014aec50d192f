/*
 * Checks the sound back ends and the adapter that feeds them. The silent back end is tested
 * through the calls and loops it records, and the SDL one through its channel count and log text.
 * Each SDL test selects a driver through the environment before it constructs a backend, because
 * the name is read during construction. The adapter test drives a silent back end through
 * BackendSoundOutput and inspects what arrived.
 */
#include "platform/audio/BackendSoundOutput.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/audio/SilentAudioBackend.h"

#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>

#include <cstdlib>
#include <sstream>

namespace qb::platform {
namespace {

TEST(SilentAudioBackend, RecordsPlaysAndTracksLoops) {
  SilentAudioBackend audio;
  audio.play("pop", 0.5f);
  audio.play("pop", 2.0f);
  audio.play("click", 1.0f);
  audio.start_loop(7, "music", 0.4f);
  audio.set_loop_volume(7, 0.2f);
  audio.start_loop(8, "music", 1.0f);
  audio.stop_loop(8);

  EXPECT_EQ(audio.play_count("pop"), 2u);
  EXPECT_EQ(audio.play_count("click"), 1u);
  // Every request is recorded, not just the plays: three plays, two loop starts, one volume change
  // and one stop make 7.
  ASSERT_EQ(audio.calls().size(), 7u);
  EXPECT_FLOAT_EQ(audio.calls()[1].volume, 1.0f);  // clamped
  ASSERT_EQ(audio.loops().size(), 1u);
  EXPECT_EQ(audio.loops().at(7).clip, "music");
  // Loop 7 started at 0.4 and was then lowered to 0.2. Stopping loop 8 must leave it alone
  // although both play the same clip.
  EXPECT_FLOAT_EQ(audio.loops().at(7).volume, 0.2f);

  audio.set_muted(true);
  EXPECT_TRUE(audio.muted());
  audio.stop_all();
  EXPECT_TRUE(audio.loops().empty());
  EXPECT_EQ(audio.calls().back().kind, AudioCall::Kind::StopAll);
}

TEST(SilentAudioBackend, KnowsTheSynthesisedClipsAndTheirLengths) {
  SilentAudioBackend audio;
  EXPECT_TRUE(audio.has_clip("note7"));
  EXPECT_FALSE(audio.has_clip("note8"));
  EXPECT_DOUBLE_EQ(audio.clip_length("music"), 8.0);
  EXPECT_DOUBLE_EQ(audio.clip_length("missing"), 0.0);
}

// Collects log output in memory so a test can search it. The sink keeps a reference to `text`, so
// `text` must be declared first: it is then built before the logger and destroyed after it.
struct CapturedLog {
  std::ostringstream text;
  std::shared_ptr<spdlog::logger> logger =
      std::make_shared<spdlog::logger>("audio-test", std::make_shared<spdlog::sinks::ostream_sink_mt>(text));
};

// SDL reads the driver name when its audio subsystem starts, i.e. in each backend's constructor.
void use_audio_driver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }

TEST(SdlAudioBackend, OpensTheDummyDeviceAndPlaysOwnSounds) {
  use_audio_driver("dummy");
  CapturedLog log;
  SdlAudioBackend audio({.logger = log.logger});
  ASSERT_TRUE(audio.active()) << log.text.str();
  audio.play("ring", 0.8f);
  audio.play("note3", 0.5f);
  audio.start_loop(1, "music", 0.3f);
  // Two one-shots and one loop each hold a channel. The count relies on the one-shots still
  // sounding, and the shorter, "note3", lasts 0.4 s.
  EXPECT_EQ(audio.playing_channels(), 3);

  audio.set_muted(true);
  audio.play("pop", 1.0f);  // nothing starts while muted
  EXPECT_EQ(audio.playing_channels(), 3);
  audio.set_muted(false);

  audio.stop_all();
  EXPECT_EQ(audio.playing_channels(), 0);
  EXPECT_DOUBLE_EQ(audio.clip_length("flap"), 0.16);
}

TEST(SdlAudioBackend, UnknownClipsWarnOnceAndDoNothing) {
  use_audio_driver("dummy");
  CapturedLog log;
  SdlAudioBackend audio({.logger = log.logger});
  audio.play("trumpet", 1.0f);
  audio.play("trumpet", 1.0f);
  audio.start_loop(3, "trumpet", 1.0f);
  EXPECT_EQ(audio.playing_channels(), 0);
  const std::string out = log.text.str();
  EXPECT_NE(out.find("unknown clip 'trumpet'"), std::string::npos);
  // The first and last match coincide only if the name was logged once, so three requests,
  // including the loop start, gave a single warning.
  EXPECT_EQ(out.find("trumpet"), out.rfind("trumpet"));
}

TEST(SdlAudioBackend, TwoBackendsShareTheDeviceButStopOnlyTheirOwn) {
  use_audio_driver("dummy");
  SdlAudioBackend a;
  SdlAudioBackend b;
  ASSERT_TRUE(a.active() && b.active());
  a.start_loop(1, "music", 0.5f);
  b.play("ring", 0.5f);
  b.stop_all();
  EXPECT_EQ(b.playing_channels(), 0);
  // Only a lower bound is checked here; the point is that b's stop_all() left a's loop running.
  EXPECT_GE(a.playing_channels(), 1);
}

TEST(SdlAudioBackend, WithoutADeviceWarnsOnceAndStaysSilent) {
  use_audio_driver("no-such-driver");
  CapturedLog log;
  {
    SdlAudioBackend audio({.logger = log.logger});
    EXPECT_FALSE(audio.active());
    audio.play("pop", 1.0f);
    audio.start_loop(1, "music", 1.0f);
    audio.set_loop_volume(1, 0.5f);
    audio.set_muted(true);
    audio.stop_all();
    EXPECT_EQ(audio.playing_channels(), 0);
    EXPECT_DOUBLE_EQ(audio.clip_length("pop"), 0.2);
  }
  // The environment variable belongs to the whole process, so the working driver is put back for
  // whatever test runs next.
  use_audio_driver("dummy");
  const std::string out = log.text.str();
  EXPECT_NE(out.find("continuing without sound"), std::string::npos);
  EXPECT_EQ(out.find("[warning]"), out.rfind("[warning]"));
}

TEST(BackendSoundOutput, CarriesTheAudioModelsCallsToTheBackend) {
  auto backend = std::make_unique<SilentAudioBackend>();
  // Taken before the move. Moving the unique_ptr hands over ownership but leaves the object where
  // it is, so the reference stays valid as long as `out` lives.
  SilentAudioBackend& silent = *backend;
  BackendSoundOutput out(std::move(backend));
  out.play("pop", 0.5f);
  out.start_loop(3, "music", 0.4f);
  out.start_loop(4, "music", 0.6f);
  out.set_loop_volume(3, 0.1f);
  out.stop_loop(4);
  out.set_muted(true);
  EXPECT_EQ(silent.play_count("pop"), 1u);
  ASSERT_EQ(silent.loops().size(), 1u);  // loops by source id
  EXPECT_FLOAT_EQ(silent.loops().at(3).volume, 0.1f);
  EXPECT_TRUE(silent.muted());
  EXPECT_FLOAT_EQ(out.clip_length("music"), 8.0f);
  // SoundOutput reports an unknown clip as zero or less, so the test does not insist on exactly 0.
  EXPECT_LE(out.clip_length("missing"), 0.0f);
}

}  // namespace
}  // namespace qb::platform
