#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace qb::platform::synth {
namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

// A rising C major scale from C5, in Hz.
constexpr std::array<double, 8> kScale{523.25, 587.33, 659.26, 698.46, 783.99, 880.00, 987.77, 1046.50};

using Generator = void (*)(std::vector<float>& out, double rate, int variant);

// Deterministic white noise in -1..1 (fixed seed, so every run sounds the same).
struct Noise {
  std::uint32_t state = 0x9e3779b9u;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

double attack_decay(double t, double attack, double decay) {
  const double a = attack > 0.0 ? std::min(t / attack, 1.0) : 1.0;
  return a * std::exp(-std::max(t - attack, 0.0) / decay);
}

void click(std::vector<float>& out, double rate, int) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double env = attack_decay(t, 0.001, 0.009);
    out[i] =
        static_cast<float>(env * (0.7 * std::sin(kTau * 1900.0 * t) + 0.3 * std::sin(kTau * 3700.0 * t)));
  }
}

void pop(std::vector<float>& out, double rate, int) {
  Noise noise;
  double phase = 0.0;
  float lowpassed = 0.0f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // A quick downward pitch sweep gives the "bloop"; a burst of soft noise gives the snap.
    const double freq = 180.0 + 620.0 * std::exp(-t / 0.025);
    phase += kTau * freq / rate;
    lowpassed += 0.35f * (noise.next() - lowpassed);
    const double body = attack_decay(t, 0.002, 0.05) * std::sin(phase);
    const double snap = attack_decay(t, 0.0005, 0.012) * lowpassed;
    out[i] = static_cast<float>(0.8 * body + 0.6 * snap);
  }
}

void flap(std::vector<float>& out, double rate, int) {
  Noise noise;
  double stage1 = 0.0;
  double stage2 = 0.0;
  const double length = static_cast<double>(out.size()) / rate;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // Noise through a two-pole low-pass whose cutoff rises and falls with the wing stroke:
    // a soft "whoosh" rather than a hiss.
    const double shape = std::sin(std::numbers::pi * t / length);
    const double cutoff = 250.0 + 1100.0 * shape;
    const double k = 1.0 - std::exp(-kTau * cutoff / rate);
    stage1 += k * (noise.next() - stage1);
    stage2 += k * (stage1 - stage2);
    out[i] = static_cast<float>(shape * shape * stage2);
  }
}

void ring(std::vector<float>& out, double rate, int) {
  // Inharmonic partials of a small bell, each fading at its own rate.
  constexpr std::array<double, 4> ratio{1.0, 2.0, 2.76, 5.4};
  constexpr std::array<double, 4> level{1.0, 0.45, 0.35, 0.12};
  constexpr std::array<double, 4> decay{0.55, 0.35, 0.22, 0.1};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0.0;
    for (std::size_t p = 0; p < ratio.size(); ++p) {
      v += level[p] * attack_decay(t, 0.002, decay[p]) * std::sin(kTau * 1318.5 * ratio[p] * t);
    }
    out[i] = static_cast<float>(v);
  }
}

// A soft tone: a sine with a little second and third harmonic.
double tone(double freq, double t) {
  return std::sin(kTau * freq * t) + 0.25 * std::sin(kTau * 2.0 * freq * t) +
         0.08 * std::sin(kTau * 3.0 * freq * t);
}

void gameover(std::vector<float>& out, double rate, int) {
  // G4, E4, C4 falling, the last one held with a slow vibrato.
  struct Step {
    double start, length, freq;
  };
  constexpr std::array<Step, 3> steps{Step{0.0, 0.3, 392.0}, Step{0.3, 0.3, 329.63}, Step{0.6, 0.75, 261.63}};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0.0;
    for (const Step& s : steps) {
      const double local = t - s.start;
      if (local < 0.0 || local > s.length + 0.25) {
        continue;
      }
      const double release = std::clamp((s.length + 0.25 - local) / 0.25, 0.0, 1.0);
      const double vibrato =
          s.freq * (1.0 + 0.006 * std::sin(kTau * 5.0 * local) * std::min(local / 0.3, 1.0));
      v += attack_decay(local, 0.012, 0.5) * release * tone(vibrato, local);
    }
    out[i] = static_cast<float>(v);
  }
}

void note(std::vector<float>& out, double rate, int variant) {
  const double freq = kScale[static_cast<std::size_t>(std::clamp(variant, 0, 7))];
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    out[i] = static_cast<float>(attack_decay(t, 0.005, 0.14) * tone(freq, t));
  }
}

double midi_hz(int note_number) {
  return 440.0 * std::pow(2.0, (note_number - 69) / 12.0);
}

// A short run of notes, each starting at `start` seconds and ringing with `decay`; each note ends
// silent before the next starts sounding, by its own release.
struct Note {
  double start, length, freq;
};
template <std::size_t N>
void notes(std::vector<float>& out, double rate, const std::array<Note, N>& run, double decay,
           double (*voice)(double freq, double t)) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0.0;
    for (const Note& n : run) {
      const double local = t - n.start;
      if (local < 0.0 || local > n.length) continue;
      const double release = std::clamp((n.length - local) / 0.02, 0.0, 1.0);
      v += attack_decay(local, 0.003, decay) * release * voice(n.freq, local);
    }
    out[i] = static_cast<float>(v);
  }
}

// A bright, slightly hollow voice: odd harmonics, like a small square wave with its edges rounded.
double bright(double freq, double t) {
  return std::sin(kTau * freq * t) + 0.3 * std::sin(kTau * 3.0 * freq * t) +
         0.12 * std::sin(kTau * 5.0 * freq * t);
}

// A buzzy voice for mistakes: a band-limited sawtooth (harmonics up to the eighth).
double buzz(double freq, double t) {
  double v = 0.0;
  for (int k = 1; k <= 8; ++k) v += std::sin(kTau * k * freq * t) / k;
  return v;
}

double bell(double freq, double t) {
  return std::sin(kTau * freq * t) + 0.4 * std::sin(kTau * 2.76 * freq * t) * std::exp(-t / 0.05);
}

// A picked-up coin: a short B5 and a ringing E6 above it.
void coin(std::vector<float>& out, double rate, int) {
  notes(out, rate, std::array<Note, 2>{Note{0.0, 0.075, 987.77}, Note{0.075, 0.4, 1318.51}}, 0.12, bright);
}

// Something fell where it should not: a low buzz that sags in pitch.
void foul(std::vector<float>& out, double rate, int) {
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double freq = 82.0 + 48.0 * std::exp(-t / 0.25);
    phase += freq / rate;
    double v = 0.0;
    for (int k = 1; k <= 10; ++k) v += std::sin(kTau * k * phase) / k;
    const double tremolo = 0.8 + 0.2 * std::sin(kTau * 11.0 * t);
    out[i] = static_cast<float>(attack_decay(t, 0.01, 0.35) * tremolo * v);
  }
}

// Gems cleared: a quick sparkle up a major triad, E6 G#6 B6, as bells.
void gem_match(std::vector<float>& out, double rate, int) {
  notes(out, rate,
        std::array<Note, 3>{Note{0.0, 0.3, 1318.51}, Note{0.06, 0.3, 1661.22}, Note{0.12, 0.38, 1975.53}},
        0.1, bell);
}

// A right answer: C6 then the G6 a fifth above.
void right(std::vector<float>& out, double rate, int) {
  notes(out, rate, std::array<Note, 2>{Note{0.0, 0.14, 1046.50}, Note{0.12, 0.33, 1567.98}}, 0.14, tone);
}

// A wrong answer: two low buzzes, the second a semitone and a half lower.
void wrong(std::vector<float>& out, double rate, int) {
  notes(out, rate, std::array<Note, 2>{Note{0.0, 0.16, 196.0}, Note{0.18, 0.3, 164.81}}, 0.2, buzz);
}

// A sine oscillator advanced by rotating a unit phasor: one complex multiply per sample
// instead of a sin() call.
struct Phasor {
  double re = 1.0;
  double im = 0.0;  // sin of the current phase
  double step_re = 1.0;
  double step_im = 0.0;
  Phasor(double freq, double rate)
      : step_re(std::cos(kTau * freq / rate)), step_im(std::sin(kTau * freq / rate)) {}
  void advance() {
    const double r = re * step_re - im * step_im;
    im = re * step_im + im * step_re;
    re = r;
  }
};

void music(std::vector<float>& out, double rate, int) {
  // I - vi - IV - V in C, two seconds per chord: a soft pad with a bass note, crossfading into
  // the next chord, and a gentle arpeggio. Every pad frequency is rounded to a whole number of
  // cycles per loop and every chord window wraps around the loop, so the end joins the start
  // without a seam.
  constexpr std::array<std::array<int, 3>, 4> chords{
      std::array<int, 3>{60, 64, 67}, std::array<int, 3>{57, 60, 64}, std::array<int, 3>{53, 57, 60},
      std::array<int, 3>{55, 59, 62}};
  constexpr double kSlot = 2.0;
  constexpr double kLoop = kSlot * static_cast<double>(chords.size());
  constexpr double kOverlap = 0.3;  // crossfade on each side of a slot, seconds
  constexpr double kStep = 0.25;    // arpeggio eighth notes at 120 bpm
  constexpr std::array<int, 8> pattern{0, 1, 2, 1, 0, 2, 1, 2};
  auto looped_hz = [&](int note_number) { return std::round(midi_hz(note_number) * kLoop) / kLoop; };
  // Per chord: its three notes, their octaves (quieter) and the bass an octave below the root.
  struct Voice {
    Phasor osc;
    double level;
  };
  std::array<std::vector<Voice>, chords.size()> voices;
  for (std::size_t c = 0; c < chords.size(); ++c) {
    for (int n : chords[c]) {
      voices[c].push_back({Phasor(looped_hz(n), rate), 0.2});
      voices[c].push_back({Phasor(2.0 * looped_hz(n), rate), 0.03});
    }
    voices[c].push_back({Phasor(looped_hz(chords[c][0] - 12), rate), 0.3});
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0.0;
    for (std::size_t c = 0; c < chords.size(); ++c) {
      // Time since this chord's slot began, wrapped into [-kLoop/2, kLoop/2).
      const double dt = std::fmod(t - static_cast<double>(c) * kSlot + kLoop * 1.5, kLoop) - kLoop * 0.5;
      double window = 0.0;
      if (dt >= -kOverlap && dt <= kSlot + kOverlap) {
        const double w = std::sin(std::numbers::pi * (dt + kOverlap) / (kSlot + 2.0 * kOverlap));
        window = w * w;
      }
      for (Voice& voice : voices[c]) {
        v += window * voice.level * voice.osc.im;
        voice.osc.advance();  // every oscillator runs all the time, so phases stay continuous
      }
    }
    const auto slot = std::min(static_cast<std::size_t>(t / kSlot), chords.size() - 1);
    const double local = t - static_cast<double>(slot) * kSlot;
    const auto step = static_cast<std::size_t>(local / kStep);
    const double in_step = local - kStep * static_cast<double>(step);
    const int arp_note = chords[slot][static_cast<std::size_t>(pattern[step % pattern.size()])] + 12;
    // Each pluck is silent again by the end of its step.
    const double tail = std::clamp((kStep - in_step) / 0.03, 0.0, 1.0);
    v += 0.16 * tail * attack_decay(in_step, 0.004, 0.08) * std::sin(kTau * midi_hz(arp_note) * in_step);
    out[i] = static_cast<float>(v);
  }
}

struct Entry {
  ClipInfo info;
  Generator generate;
  int variant;
  float peak;  // loudness after normalising
};

constexpr std::array<Entry, 19> kClips{
    Entry{{"click", 0.05, false}, click, 0, 0.5f},      Entry{{"pop", 0.2, false}, pop, 0, 0.8f},
    Entry{{"flap", 0.16, false}, flap, 0, 0.6f},        Entry{{"ring", 1.4, false}, ring, 0, 0.6f},
    Entry{{"gameover", 1.6, false}, gameover, 0, 0.7f}, Entry{{"note0", 0.4, false}, note, 0, 0.6f},
    Entry{{"note1", 0.4, false}, note, 1, 0.6f},        Entry{{"note2", 0.4, false}, note, 2, 0.6f},
    Entry{{"note3", 0.4, false}, note, 3, 0.6f},        Entry{{"note4", 0.4, false}, note, 4, 0.6f},
    Entry{{"note5", 0.4, false}, note, 5, 0.6f},        Entry{{"note6", 0.4, false}, note, 6, 0.6f},
    Entry{{"note7", 0.4, false}, note, 7, 0.6f},        Entry{{"music", 8.0, true}, music, 0, 0.35f},
    Entry{{"coin", 0.5, false}, coin, 0, 0.6f},         Entry{{"foul", 0.7, false}, foul, 0, 0.7f},
    Entry{{"match", 0.55, false}, gem_match, 0, 0.55f}, Entry{{"right", 0.5, false}, right, 0, 0.6f},
    Entry{{"wrong", 0.55, false}, wrong, 0, 0.6f},
};

constexpr std::array<ClipInfo, kClips.size()> kInfos = [] {
  std::array<ClipInfo, kClips.size()> infos{};
  for (std::size_t i = 0; i < kClips.size(); ++i) {
    infos[i] = kClips[i].info;
  }
  return infos;
}();

const Entry* find_entry(std::string_view name) {
  const auto it =
      std::find_if(kClips.begin(), kClips.end(), [&](const Entry& e) { return e.info.name == name; });
  return it == kClips.end() ? nullptr : &*it;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
}
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_tag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<std::uint8_t>(tag[i]));
  }
}

}  // namespace

std::span<const ClipInfo> catalogue() {
  return kInfos;
}

const ClipInfo* find_clip(std::string_view name) {
  const Entry* e = find_entry(name);
  return e != nullptr ? &e->info : nullptr;
}

std::vector<float> synthesize(std::string_view name, int sample_rate) {
  const Entry* e = find_entry(name);
  if (e == nullptr) {
    return {};
  }
  const double rate = std::clamp(sample_rate, 8000, 192000);
  std::vector<float> out(static_cast<std::size_t>(std::lround(e->info.seconds * rate)), 0.0f);
  e->generate(out, rate, e->variant);

  float peak = 0.0f;
  for (float s : out) {
    peak = std::max(peak, std::abs(s));
  }
  const float gain = peak > 0.0f ? e->peak / peak : 0.0f;
  for (float& s : out) {
    s *= gain;
  }
  if (!e->info.loop) {
    // A clip never starts or stops on a jump: a 2 ms fade in and a cosine fade out over the
    // last quarter (at most 80 ms) for whatever ringing is left.
    const std::size_t fade_in = std::min(out.size() / 4, static_cast<std::size_t>(rate * 0.002));
    for (std::size_t i = 0; i < fade_in; ++i) {
      out[i] *= static_cast<float>(i) / static_cast<float>(fade_in);
    }
    const std::size_t fade_out = std::min(out.size() / 4, static_cast<std::size_t>(rate * 0.08));
    for (std::size_t i = 0; i < fade_out; ++i) {
      const double k =
          0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(fade_out));
      out[out.size() - 1 - i] *= static_cast<float>(k);
    }
  }
  return out;
}

std::vector<std::uint8_t> to_wav(std::span<const float> samples, int sample_rate) {
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_bytes);
  put_tag(out, "RIFF");
  put_u32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, 1);  // mono
  put_u32(out, static_cast<std::uint32_t>(sample_rate));
  put_u32(out, static_cast<std::uint32_t>(sample_rate) * 2);
  put_u16(out, 2);   // block align
  put_u16(out, 16);  // bits per sample
  put_tag(out, "data");
  put_u32(out, data_bytes);
  for (float s : samples) {
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    put_u16(out, static_cast<std::uint16_t>(v));
  }
  return out;
}

}  // namespace qb::platform::synth
