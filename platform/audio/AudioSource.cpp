/*
 * Turns play, pause and stop requests on a component into calls on the AudioSystem's output.
 * One-shots are sent at once and afterwards tracked only by the time they end. Loops go through
 * sync(), which compares the wanted state with what was last sent and issues just the difference.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundOutput.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace qb::platform {

AudioSystem* AudioSource::system() const { return device().subsystem<AudioSystem>(); }
double AudioSource::now() const { return device().time().unscaled_time; }

float AudioSource::output_volume(float scale) const {
  const AudioSystem* s = system();
  // The clamp comes before the master volume: volume 0.8 at scale 2 gives 1, and a master of 0.5
  // then makes it 0.5.
  return std::clamp(volume * scale, 0.0f, 1.0f) * (s ? s->master_volume() : 1.0f);
}

void AudioSource::on_enable() {
  AudioSystem* s = system();
  if (!s) {
    if (!warned_no_system_) log().warn("audio source on '{}' has no AudioSystem", game_object().name());
    warned_no_system_ = true;
  } else {
    const int id = s->add_source(*this);
    // Each registration returns a fresh id, but the first is kept so the output knows this
    // source's loop by one id across re-enabling.
    if (id_ == 0) id_ = id;
  }
  if (play_on_awake) play();
}

void AudioSource::on_disable() {
  // Once removed, the source gets no more sync() calls from the system, so a loop left running
  // here would go on sounding.
  stop();
  if (AudioSystem* s = system()) s->remove_source(*this);
}

void AudioSource::play() {
  if (!is_active_and_enabled()) return;
  AudioSystem* s = system();
  if (!s) return;
  const float length = s->clip_length(clip);
  if (length <= 0.0f) {
    log().warn("'{}' cannot play '{}': the output has no such clip", game_object().name(), clip);
    return;
  }
  paused_ = false;
  playing_ = true;
  if (loop) {
    // Without this, sync() would find the same clip already looping and send nothing.
    stop_output_loop();  // playing again starts the loop over
    sync();
    return;
  }
  // The later end wins: with a one-shot ending at 12.0, a 0.5 s play at 10.0 leaves the end at
  // 12.0.
  ends_at_ = std::max(ends_at_, now() + static_cast<double>(length));
  if (!mute) s->output().play(clip, output_volume());
}

void AudioSource::play_one_shot(const std::string& clip_name, float volume_scale) {
  if (!is_active_and_enabled()) return;
  AudioSystem* s = system();
  if (!s) return;
  const float length = s->clip_length(clip_name);
  if (length <= 0.0f) {
    log().warn("'{}' cannot play '{}': the output has no such clip", game_object().name(), clip_name);
    return;
  }
  ends_at_ = std::max(ends_at_, now() + static_cast<double>(length));
  if (!mute) s->output().play(clip_name, output_volume(volume_scale));
}

void AudioSource::stop() {
  playing_ = false;
  paused_ = false;
  ends_at_ = 0.0;
  stop_output_loop();
}

void AudioSource::pause() {
  if (!is_playing()) return;
  paused_ = true;
  // Ending at 10.5 and paused at 10.2 leaves 0.3 s, so unpausing at 20.0 moves the end to 20.3.
  paused_left_ = std::max(0.0, ends_at_ - now());
  stop_output_loop();
}

void AudioSource::unpause() {
  if (!paused_) return;
  paused_ = false;
  ends_at_ = now() + paused_left_;
  sync();
}

bool AudioSource::is_playing() const {
  if (paused_) return false;
  if (playing_ && loop) return true;
  return now() < ends_at_;
}

void AudioSource::stop_output_loop() {
  if (!loop_on_output_) return;
  loop_on_output_ = false;
  if (AudioSystem* s = system()) s->output().stop_loop(id_);
}

void AudioSource::sync() {
  AudioSystem* s = system();
  if (!s) return;
  const bool audible = playing_ && loop && !paused_ && !mute && is_active_and_enabled();
  if (!audible) {
    stop_output_loop();
    return;
  }
  const float v = output_volume();
  // A changed clip needs a new loop; stopping clears the flag, so the next branch starts the new
  // clip in the same call.
  if (loop_on_output_ && loop_clip_ != clip) stop_output_loop();
  if (!loop_on_output_) {
    s->output().start_loop(id_, clip, v);
    loop_on_output_ = true;
    loop_clip_ = clip;
    loop_volume_ = v;
  } else if (v != loop_volume_) {
    s->output().set_loop_volume(id_, v);
    loop_volume_ = v;
  }
}

}  // namespace qb::platform
