#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Sound clips made from code at start-up (no asset files): short envelopes with soft attacks
// and releases so nothing clicks, mono, samples in -1..1.
namespace qb::platform::synth {

struct ClipInfo {
  std::string_view name;
  double seconds;  // length of the clip (one pass for a loop)
  bool loop;       // made to repeat seamlessly
};

// Every clip: "click", "pop", "flap", "ring", "gameover", "note0".."note7" (a rising major
// scale from C5), the looping "music", "coin" (picked up), "foul" (fell in), "match" (gems
// cleared), "right" and "wrong" (an answer).
std::span<const ClipInfo> catalogue();
const ClipInfo* find_clip(std::string_view name);

// The clip's samples at `sample_rate` Hz (8000..192000); empty for unknown names.
std::vector<float> synthesize(std::string_view name, int sample_rate);

// A 16-bit PCM mono WAV file holding the samples.
std::vector<std::uint8_t> to_wav(std::span<const float> samples, int sample_rate);

}  // namespace qb::platform::synth
