#include "platform/audio/ClipSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace qb::platform::synth {
namespace {

constexpr int kRate = 44100;

float peak(const std::vector<float>& s) {
  float p = 0.0f;
  for (float v : s) p = std::max(p, std::abs(v));
  return p;
}

// Pitch estimate from upward zero crossings over the loud first part of the clip.
double pitch(const std::vector<float>& s) {
  const std::size_t n = std::min<std::size_t>(s.size(), kRate / 10);
  int crossings = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++crossings;
  }
  return crossings / (static_cast<double>(n) / kRate);
}

TEST(ClipSynth, EveryClipIsAudibleBoundedAndHasNoClickAtItsEnds) {
  ASSERT_EQ(catalogue().size(), 19u);
  for (const ClipInfo& info : catalogue()) {
    SCOPED_TRACE(std::string(info.name));
    const std::vector<float> s = synthesize(info.name, kRate);
    ASSERT_EQ(s.size(), static_cast<std::size_t>(std::lround(info.seconds * kRate)));
    EXPECT_GT(peak(s), 0.2f);
    EXPECT_LE(peak(s), 1.0f);
    if (info.loop) {
      // The seam: the last sample must lead smoothly into the first.
      EXPECT_LT(std::abs(s.front() - s.back()), 0.02f);
    } else {
      EXPECT_LT(std::abs(s.front()), 0.01f);
      EXPECT_LT(std::abs(s.back()), 0.01f);
    }
    // No sample-to-sample jump anywhere louder than a steep but smooth waveform allows.
    float worst = 0.0f;
    for (std::size_t i = 1; i < s.size(); ++i) worst = std::max(worst, std::abs(s[i] - s[i - 1]));
    EXPECT_LT(worst, 0.6f);
  }
}

TEST(ClipSynth, NotesRiseThroughAMajorScale) {
  // Semitone steps of a major scale: whole, whole, half, whole, whole, whole, half.
  const int steps[7] = {2, 2, 1, 2, 2, 2, 1};
  double previous = pitch(synthesize("note0", kRate));
  EXPECT_NEAR(previous, 523.25, 15.0);
  for (int i = 1; i < 8; ++i) {
    const double p = pitch(synthesize("note" + std::to_string(i), kRate));
    EXPECT_NEAR(p / previous, std::pow(2.0, steps[i - 1] / 12.0), 0.03) << "note" << i;
    previous = p;
  }
}

// Pitch from upward zero crossings between `from` and `to` seconds.
double pitch_between(const std::vector<float>& s, double from, double to) {
  const auto a = static_cast<std::size_t>(from * kRate);
  const auto b = std::min(s.size(), static_cast<std::size_t>(to * kRate));
  int crossings = 0;
  for (std::size_t i = a + 1; i < b; ++i) {
    if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++crossings;
  }
  return crossings / (static_cast<double>(b - a) / kRate);
}

// Good news goes up and bad news down: the later part of each clip against its start.
TEST(ClipSynth, CoinAndRightRiseWhileWrongAndFoulFall) {
  struct Case {
    const char* name;
    double early_from, early_to, late_from, late_to;
    bool rises;
  };
  const Case cases[] = {{"coin", 0.005, 0.07, 0.1, 0.2, true},
                        {"right", 0.005, 0.11, 0.15, 0.3, true},
                        {"wrong", 0.005, 0.15, 0.2, 0.35, false},
                        {"foul", 0.01, 0.1, 0.4, 0.6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> s = synthesize(c.name, kRate);
    const double early = pitch_between(s, c.early_from, c.early_to);
    const double late = pitch_between(s, c.late_from, c.late_to);
    EXPECT_EQ(late > early, c.rises) << early << " Hz then " << late << " Hz";
  }
  EXPECT_NEAR(pitch_between(synthesize("coin", kRate), 0.1, 0.2), 1318.5, 40.0);
}

TEST(ClipSynth, UnknownClipIsEmptyAndSameClipIsDeterministic) {
  EXPECT_TRUE(synthesize("nope", kRate).empty());
  EXPECT_EQ(find_clip("nope"), nullptr);
  EXPECT_EQ(synthesize("pop", 22050), synthesize("pop", 22050));
}

TEST(ClipSynth, WavHeaderDescribesTheSamples) {
  const std::vector<float> s{0.0f, 0.5f, -1.0f, 2.0f};
  const std::vector<std::uint8_t> wav = to_wav(s, 22050);
  ASSERT_EQ(wav.size(), 44u + 8u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
  auto u32 = [&](std::size_t at) {
    return wav[at] | (wav[at + 1] << 8) | (wav[at + 2] << 16) |
           (static_cast<std::uint32_t>(wav[at + 3]) << 24);
  };
  EXPECT_EQ(u32(24), 22050u);
  EXPECT_EQ(u32(40), 8u);
  auto sample = [&](std::size_t i) {
    return static_cast<std::int16_t>(wav[44 + 2 * i] | (wav[45 + 2 * i] << 8));
  };
  EXPECT_EQ(sample(1), 16384);
  EXPECT_EQ(sample(2), -32767);
  EXPECT_EQ(sample(3), 32767);  // clamped
}

}  // namespace
}  // namespace qb::platform::synth
