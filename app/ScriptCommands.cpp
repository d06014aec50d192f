// The commands of the play-script language, one step class each, and the table that makes them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "app/ScriptStep.h"
#include "party/Bot.h"
#include "party/BotInput.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace qb::app {

using platform::GameObject;
using platform::Input;
using platform::InputField;
using platform::Selectable;
using platform::Vec2;
using Context = ScriptRunner::Context;

// Stamps both clocks on the first call and then hands every call to step(). Timeouts and durations
// therefore count from the frame a step first runs, not from when it was made, so a step far down
// a script loses none of its time to the steps before it.
StepResult ScriptStep::run(Context& c) {
  if (!started_) {
    started_ = true;
    started_at_ = c.now;
    real_started_at_ = c.real_now;
  }
  return step(c);
}

// Wall-clock seconds since the first run(), beside elapsed(), which the steps use for app time.
// The result means something only once run() has stamped real_started_at_, so call it from within
// step().
double ScriptStep::real_elapsed(const Context& c) const {
  return std::chrono::duration<double>(c.real_now - real_started_at_).count();
}

namespace {

// --- argument parsing -----------------------------------------------------------------------------

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  // A carriage return is dropped only at the back, where a CRLF line end leaves it.
  return s;
}

// Splits off the first whitespace-separated word; `rest` keeps what follows, less the separator.
std::string_view next_word(std::string_view& rest) {
  // Trimming first means a non-empty rest starts with a real character, so an empty word comes
  // back only when nothing is left. It also cuts blanks off the far end of rest.
  rest = trim(rest);
  size_t end = 0;
  while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  // Exactly one separator goes, so further blanks stay in rest: "Name  hi" gives the word "Name"
  // and leaves " hi". The type command relies on this to keep leading spaces in its text.
  if (!rest.empty()) rest.remove_prefix(1);
  return word;
}

std::vector<std::string> words(std::string_view rest) {
  std::vector<std::string> out;
  // The empty word that next_word returns at the end of the input stops the loop. Words are copied
  // into strings, so the result does not depend on the script line staying alive.
  for (std::string_view w = next_word(rest); !w.empty(); w = next_word(rest)) out.emplace_back(w);
  return out;
}

// Accepts s only if the whole of it is one finite number. The out value may already be written
// when the answer is false: "2x" stores 2 and then fails because ptr stops before end. Callers
// must look at the result before using out.
bool to_number(std::string_view s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, out);
  // from_chars also parses "inf" and "nan", so isfinite is what keeps them out of coordinates and
  // durations.
  return ec == std::errc{} && ptr == end && std::isfinite(out);
}

// Zero is allowed, a negative is not. The comparison reads out only after to_number has succeeded.
bool to_seconds(std::string_view s, double& out) { return to_number(s, out) && out >= 0.0; }

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// --- looking at the scene -------------------------------------------------------------------------

GameObject* find_object(Context& c, std::string_view name) {
  platform::Scene* scene = c.device->scene();
  if (!scene) return nullptr;
  // The active object is tried first, because a hidden one may share its name. Falling back to
  // find() lets absent() report "hidden" instead of "not found".
  GameObject* o = scene->find_active(name);
  if (!o) o = scene->find(name);
  if (!o || o->destroyed()) return nullptr;
  // Names are recorded even when the object found is hidden. ExpectHiddenStep uses this set to
  // tell an object that has gone from a name that never existed, so a lookup that skipped this
  // would change its verdict.
  c.seen->emplace(name);
  return o;
}

// Every live object of that name, in scene order (lists repeat names: rows, cells).
std::vector<GameObject*> find_all(Context& c, std::string_view name) {
  std::vector<GameObject*> out;
  platform::Scene* scene = c.device->scene();
  if (!scene) return out;
  // Walks depth first, parent before children. A destroyed object ends its branch, so its children
  // are not visited either. It is a std::function because the lambda has to call itself.
  const std::function<void(GameObject&)> visit = [&](GameObject& o) {
    if (o.destroyed()) return;
    if (o.name() == name) out.push_back(&o);
    for (platform::Transform* child : o.transform().children()) visit(child->game_object());
  };
  for (GameObject* root : scene->roots()) visit(*root);
  if (!out.empty()) c.seen->emplace(name);
  return out;
}

// "not found" or "hidden" when the object is not there to use; empty when it is.
std::string absent(const GameObject* o) {
  if (!o) return "not found";
  if (!o->active_in_hierarchy()) return "hidden";
  return {};
}

// What a person reads on the object: a text, or the content of a text field.
bool read_text(const GameObject& o, std::string& out) {
  // The field is asked before the text, so on an object with both components what was entered in
  // the field wins.
  if (const auto* f = o.get_component<InputField>()) {
    out = f->text();
    return true;
  }
  if (const auto* t = o.get_component<platform::Text>()) {
    out = t->text;
    return true;
  }
  return false;
}

Input* input_of(Context& c) { return c.device->subsystem<Input>(); }

// Whether a press at the element's centre would reach it; empty when it would, else why not.
std::string reachable(Context& c, const Selectable& s, Vec2& centre) {
  const auto* rt = s.game_object().get_component<platform::RectTransform>();
  if (!rt) return "has no screen rect";
  // The centre is written before the hit tests, and the steps that call this press at that same
  // point, so the place checked and the place pressed are one.
  centre = rt->screen_rect().center();
  const auto* ui = c.device->subsystem<platform::UiSystem>();
  if (!ui) return "no UI system takes the pointer";
  // The UI system must name this very element at the point. Anything else there means the press
  // would go elsewhere, and the second lookup serves only to name what is in the way.
  const Selectable* hit = ui->selectable_at(centre);
  if (hit == &s) return {};
  if (const GameObject* over = ui->hit_test(centre)) return "covered by '" + over->name() + "'";
  return "not under the pointer at its centre";
}

// --- commands -------------------------------------------------------------------------------------

class WaitStep final : public ScriptStep {
 public:
  explicit WaitStep(double seconds) : seconds_(seconds) {}
  // The small tolerance absorbs rounding in summed frame times: if the frames of a one-second wait
  // add up to 0.9999999, the step still ends on that frame and not one later. The other timed
  // steps compare in the same way. A wait of 0 ends on its first call.
  StepResult step(Context& c) override { return elapsed(c) + 1e-6 >= seconds_ ? done() : running(); }

 private:
  double seconds_;
};

// Presses and releases at an element's centre, one frame apart, as a finger would.
class ClickStep final : public ScriptStep {
 public:
  explicit ClickStep(std::string name) : name_(std::move(name)) {}
  StepResult step(Context& c) override {
    // The object is looked up again on each call and no pointer is kept between frames, since the
    // scene may destroy or hide it after the press.
    GameObject* o = find_object(c, name_);
    if (std::string why = absent(o); !why.empty()) return failed(why);
    // A Button is preferred, but any other Selectable on the object can be clicked too.
    Selectable* s = o->get_component<platform::Button>();
    if (!s) s = o->get_component<Selectable>();
    if (!s) return failed("not a button");
    Input* input = input_of(c);
    if (!input) return failed("the device has no input");
    if (!pressed_) {
      if (!s->is_interactable()) return failed("not interactable");
      if (std::string why = reachable(c, *s, at_); !why.empty()) return failed(why);
      input->pointer_down(at_);
      // Returning here leaves a frame between press and release, so the UI can take the press
      // before the next call asks about it. The interactable and reachable checks run only before
      // the press.
      pressed_ = true;
      return running();
    }
    // Confirms that this element holds the press before letting go. Without it a click that some
    // other element swallowed would pass as done. The release uses the point saved at the press,
    // even if the element has moved since.
    if (!s->press_active()) return failed("did not take the press");
    input->pointer_up(at_);
    return done_after_frame();
  }

 private:
  std::string name_;
  bool pressed_ = false;
  Vec2 at_{0.0f};
};

// Taps a field to focus it, clears it, then types the text through the keyboard input.
class TypeStep : public ScriptStep {
 public:
  TypeStep(std::string name, std::string typed) : name_(std::move(name)), text_(std::move(typed)) {}
  StepResult step(Context& c) override { return type(c); }

 protected:
  // The three-frame sequence behind step(): press, release, then type. It is separate from step()
  // so that TypeFileStep can first wait for its text and then run the same sequence. The phase is
  // kept in the object, so each call carries on where the last one stopped.
  StepResult type(Context& c) {
    GameObject* o = find_object(c, name_);
    if (std::string why = absent(o); !why.empty()) return failed(why);
    auto* field = o->get_component<InputField>();
    if (!field) return failed("not a text field");
    Input* input = input_of(c);
    if (!input) return failed("the device has no input");
    switch (phase_) {
      case 0:
        if (!field->is_interactable()) return failed("not interactable");
        if (std::string why = reachable(c, *field, at_); !why.empty()) return failed(why);
        input->pointer_down(at_);
        ++phase_;
        return running();
      case 1:
        input->pointer_up(at_);
        ++phase_;
        return running();
      default:
        // Focus is checked on the frame after the release. Keyboard text is sent to the input and
        // not to a named field, so without the check it could be typed while this field is not the
        // one listening.
        if (!field->focused()) return failed("did not take the focus");
        // The old content is cleared directly, while the new text goes through the input like real
        // typing. With an empty text the step simply clears the field.
        field->set_text("");
        input->text(text_);
        return done_after_frame();
    }
  }
  std::string name_;
  // Protected because TypeFileStep starts with it empty and fills it in once its file has been
  // read.
  std::string text_;

 private:
  int phase_ = 0;
  Vec2 at_{0.0f};
};

// Presses and releases at a fixed point, one frame apart. Unlike ClickStep it names no element, so
// it does not check what lies under the point or whether anything took the press.
class TapStep final : public ScriptStep {
 public:
  explicit TapStep(Vec2 at) : at_(at) {}
  StepResult step(Context& c) override {
    Input* input = input_of(c);
    if (!input) return failed("the device has no input");
    if (!down_) {
      input->pointer_down(at_);
      down_ = true;
      return running();
    }
    input->pointer_up(at_);
    return done_after_frame();
  }

 private:
  Vec2 at_;
  bool down_ = false;
};

// Down at the start, a move every frame along the line, up at the end.
class DragStep final : public ScriptStep {
 public:
  DragStep(Vec2 from, Vec2 to, double seconds) : from_(from), to_(to), seconds_(seconds) {}
  StepResult step(Context& c) override {
    Input* input = input_of(c);
    if (!input) return failed("the device has no input");
    if (!down_) {
      input->pointer_down(from_);
      down_ = true;
      return running();
    }
    // The share of the way covered, capped at 1. Dragging from x = 100 to x = 300 over 2 seconds,
    // at 0.5 seconds t is 0.25 and the pointer is at x = 150. A duration of 0 goes straight to 1
    // and avoids dividing by zero; the move and the release then come on the frame after the
    // press.
    const double t = seconds_ > 0.0 ? std::min(1.0, elapsed(c) / seconds_) : 1.0;
    input->pointer_move(from_ + (to_ - from_) * static_cast<float>(t));
    // The test follows the move, so the pointer is brought to the end point before it is released
    // there.
    if (t < 1.0) return running();
    input->pointer_up(to_);
    return done_after_frame();
  }

 private:
  Vec2 from_, to_;
  double seconds_;
  bool down_ = false;
};

// Holds a key for a while; `press` is a hold of one frame.
class HoldStep final : public ScriptStep {
 public:
  HoldStep(std::string key, double seconds) : key_(std::move(key)), seconds_(seconds) {}
  StepResult step(Context& c) override {
    Input* input = input_of(c);
    if (!input) return failed("the device has no input");
    if (!down_) {
      input->press_key(key_);
      down_ = true;
      return running();
    }
    // The time check is reached only from the second call on, so even a duration of 0 keeps the
    // key down for one frame. That is how the press command is built from this class.
    if (elapsed(c) + 1e-6 < seconds_) return running();
    input->release_key(key_);
    return done_after_frame();
  }

 private:
  std::string key_;
  double seconds_;
  bool down_ = false;
};

// Pushes an on-screen stick with the pointer: down on its centre, over to the direction, held, up.
class JoystickStep final : public ScriptStep {
 public:
  JoystickStep(std::string name, Vec2 value, double seconds) : name_(std::move(name)), value_(value), seconds_(seconds) {
    // Only pushes longer than 1 are scaled back: (3, 4) has length 5 and becomes (0.6, 0.8).
    // Shorter ones keep their length, so a script can push the stick part of the way.
    if (glm::length(value_) > 1.0f) value_ = glm::normalize(value_);
  }
  StepResult step(Context& c) override {
    platform::Joystick* stick = find_stick(c);
    if (!stick) return failed("not found");
    if (std::string why = absent(&stick->game_object()); !why.empty()) return failed(why);
    Input* input = input_of(c);
    if (!input) return failed("the device has no input");
    switch (phase_) {
      case 0: {
        if (!stick->is_interactable()) return failed("not interactable");
        Vec2 centre;
        if (std::string why = reachable(c, *stick, centre); !why.empty()) return failed(why);
        const platform::Rect r = stick->game_object().get_component<platform::RectTransform>()->screen_rect();
        // Full push in pixels, taken from the shorter side so that it fits a rect that is not
        // square. A 200 by 160 rect with range 0.5 gives 160 * 0.5 * 0.5 = 40, so the value (0, 1)
        // puts the target 40 above the centre.
        const float radius = std::min(r.w, r.h) * 0.5f * stick->range;
        target_ = centre + Vec2{value_.x, -value_.y} * radius;  // the stick's y is up, the screen's down
        input->pointer_down(centre);
        ++phase_;
        return running();
      }
      // The move comes a frame after the press, so the stick has the pointer before it is pulled
      // aside.
      case 1:
        input->pointer_move(target_);
        ++phase_;
        return running();
      default:
        // Checked on every frame of the hold, so a stick that lets go early is reported and not
        // held in name only. The duration runs from the step's first frame, so the press and move
        // frames are part of it.
        if (!stick->press_active()) return failed("lost the press");
        if (elapsed(c) + 1e-6 < seconds_) return running();
        input->pointer_up(target_);
        return done_after_frame();
    }
  }

 private:
  platform::Joystick* find_stick(Context& c) {
    platform::Scene* scene = c.device->scene();
    if (!scene) return nullptr;
    for (platform::Joystick* j : scene->find_components<platform::Joystick>(true)) {
      // The registered name goes first, and the name of the object is only the fallback. This path
      // bypasses find_object, so it has to record the name as seen itself.
      if (!j->destroyed() && j->registered_name() == name_) {
        c.seen->emplace(name_);
        return j;
      }
    }
    GameObject* o = find_object(c, name_);
    return o ? o->get_component<platform::Joystick>() : nullptr;
  }

  std::string name_;
  Vec2 value_;
  double seconds_;
  int phase_ = 0;
  Vec2 target_{0.0f};
};

// Waits up to a timeout for a condition on a named object; fails saying what was seen instead.
class ExpectStep : public ScriptStep {
 public:
  ExpectStep(std::string name, std::optional<double> timeout) : name_(std::move(name)), timeout_(timeout) {}
  StepResult step(Context& c) override {
    std::string seen;
    // The condition is tested before the clock, so a timeout of 0 still gets one look, and a
    // condition that becomes true on the last frame passes. The message on failure is what the
    // latest holds() call saw.
    if (holds(c, seen)) return done();
    const double limit = timeout_ ? *timeout_ : c.options->default_timeout;
    return elapsed(c) + 1e-6 >= limit ? failed(seen) : running();
  }

 protected:
  // Returns true when the condition is met. When it returns false it must fill seen, because that
  // text becomes the failure message. It is called once or more per frame, so it should look and
  // not act.
  virtual bool holds(Context& c, std::string& seen) = 0;
  std::string name_;

 private:
  std::optional<double> timeout_;
};

// The reason from absent() serves as both answer and message: an empty one means the object is
// there and shown.
class ExpectActiveStep final : public ExpectStep {
 public:
  using ExpectStep::ExpectStep;

 protected:
  bool holds(Context& c, std::string& seen) override {
    seen = absent(find_object(c, name_));
    return seen.empty();
  }
};

// The scene's computer opponent plays this app's side through this app's own input (as it plays
// the friend's side in "Play vs computer") until NAME is shown; then its last gesture ends.
class BotPlayStep final : public ExpectStep {
 public:
  using ExpectStep::ExpectStep;

 protected:
  StepResult step(Context& c) override {
    // The bot and its hands are made on the first call, when the scene this step is to play is up.
    // A scene without a BotSeat, or with one that cannot make a bot, fails at once instead of
    // running into the timeout.
    if (!hands_) {
      platform::Scene* scene = c.device->scene();
      auto* seat = scene ? scene->find_component<party::BotSeat>(true) : nullptr;
      if (!seat || !seat->make) return failed("the scene has no computer opponent (BotSeat)");
      bot_ = seat->make();
      hands_ = std::make_unique<party::BotInput>(*c.device);
      bot_->attach(*c.device, *hands_);
      last_ = c.now;
    }
    std::string seen;
    // finishing_ is never reset. Once the awaited object has been shown the bot makes no more
    // decisions, and the object may vanish again without restarting play.
    if (!finishing_ && holds(c, seen)) finishing_ = true;
    if (finishing_) {
      // A gesture still under way is fed frame by frame to its end. Stopping sooner could leave
      // the pointer down for the steps that follow.
      if (!hands_->busy()) return done_after_frame();
      hands_->feed();
      return running();
    }
    // The bot decides only while its hands are idle, so a new decision cannot cut into a gesture.
    // last_ moves on every frame, busy or not, so the time passed in is that since the previous
    // call and not since the previous decision.
    if (!hands_->busy()) bot_->decide(static_cast<float>(c.now - last_));
    last_ = c.now;
    hands_->feed();
    // The base step applies the timeout here. It tests holds() once more after the input has been
    // fed.
    return ExpectStep::step(c);
  }
  bool holds(Context& c, std::string& seen) override {
    seen = absent(find_object(c, name_));
    return seen.empty();
  }

 private:
  std::unique_ptr<party::Bot> bot_;
  std::unique_ptr<party::BotInput> hands_;
  double last_ = 0.0;
  bool finishing_ = false;
};

// Gone counts as hidden once the object has been seen; a name never seen is reported.
class ExpectHiddenStep final : public ExpectStep {
 public:
  using ExpectStep::ExpectStep;

 protected:
  bool holds(Context& c, std::string& seen) override {
    const GameObject* o = find_object(c, name_);
    if (!o) {
      seen = "not found";
      // A missing object passes only if some step has found that name before. A misspelt name
      // therefore waits out the timeout and fails with "not found" instead of passing by accident.
      return c.seen->contains(name_);
    }
    seen = "shown";
    return !o->active_in_hierarchy();
  }
};

class ExpectTextStep final : public ExpectStep {
 public:
  // Takes the regex already compiled, so no pattern error can come up while the script plays. The
  // pattern text is kept only for the failure message.
  ExpectTextStep(std::string name, std::string pattern, std::regex re, std::optional<double> timeout)
      : ExpectStep(std::move(name), timeout), pattern_(std::move(pattern)), re_(std::move(re)) {}

 protected:
  // Any shown object of that name with a matching text will do.
  bool holds(Context& c, std::string& seen) override {
    const std::vector<GameObject*> all = find_all(c, name_);
    if (all.empty()) {
      seen = "not found";
      return false;
    }
    std::vector<std::string> texts;
    std::string hidden_text;
    bool any_text = false;
    for (const GameObject* o : all) {
      std::string shown;
      if (!read_text(*o, shown)) continue;
      any_text = true;
      if (!o->active_in_hierarchy()) {
        hidden_text = shown;
        continue;
      }
      // Searches within the text and does not need to match all of it: the pattern 9 also accepts
      // "19". Use ^ and $ in the script for an exact match.
      if (std::regex_search(shown, re_)) return true;
      texts.push_back(in_quotes(shown));
    }
    // Picks the most telling message: no object of that name has text, or those with text are all
    // hidden, or the shown ones differ. Shown texts "1" and "2" against the pattern 3 read: the
    // texts are "1", "2", which do not match "3". Of several hidden texts the last one is quoted.
    if (!any_text) {
      seen = "has no text";
    } else if (texts.empty()) {
      seen = "hidden (its text is " + in_quotes(hidden_text) + ")";
    } else {
      std::string list;
      for (const std::string& t : texts) list += (list.empty() ? "" : ", ") + t;
      seen = std::string(texts.size() == 1 ? "the text is " : "the texts are ") + list + ", which " +
             (texts.size() == 1 ? "does" : "do") + " not match " + in_quotes(pattern_);
    }
    return false;
  }

 private:
  std::string pattern_;
  std::regex re_;
};

// Looks once and does not wait: a missing or hidden object fails on the first call. Put an expect
// step before it if the text takes time to appear.
class SaveTextStep final : public ScriptStep {
 public:
  SaveTextStep(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}
  StepResult step(Context& c) override {
    const GameObject* o = find_object(c, name_);
    if (std::string why = absent(o); !why.empty()) return failed(why);
    std::string shown;
    if (!read_text(*o, shown)) return failed("has no text");
    // Atomic, so a process polling for the file never reads half of it.
    const platform::AtomicWrite w = platform::write_file_atomically(path_, shown + "\n");
    if (!w.ok) return failed("cannot write " + path_ + ": " + w.error);
    return done();
  }

 private:
  std::string name_;
  std::string path_;
};

// Waits for a file to hold something, takes its first line as the text, then types it as TypeStep
// does. Once read, the file is not looked at again, so later changes to it do not affect the
// typing.
class TypeFileStep final : public TypeStep {
 public:
  TypeFileStep(std::string name, std::string path, std::optional<double> timeout)
      : TypeStep(std::move(name), {}), path_(std::move(path)), timeout_(timeout) {}
  StepResult step(Context& c) override {
    if (!have_text_) {
      if (!read_first_line()) {
        // Real seconds count too: with a virtual clock app time runs far ahead of the other process.
        const double limit = timeout_ ? *timeout_ : c.options->file_timeout;
        // Both clocks must pass the limit. With a limit of 10, a virtual clock that reaches 500
        // after 2 real seconds does not end the wait; it goes on until 10 real seconds have passed
        // too.
        if (elapsed(c) + 1e-6 >= limit && real_elapsed(c) + 1e-6 >= limit) {
          return failed(path_ + " did not appear with any text");
        }
        return running();
      }
      have_text_ = true;
    }
    return type(c);
  }
  // Turns false as soon as the text is in hand, since from then on only the press, release and
  // typing frames remain.
  bool waits_on_file() const override { return !have_text_; }

 private:
  bool read_first_line() {
    std::error_code ec;
    // The order matters: the size is asked only of a regular file, and ec is tested last because a
    // failing file_size returns a huge number, not 0. An empty file counts as not there yet, so
    // the step keeps polling.
    if (!std::filesystem::is_regular_file(path_, ec) || std::filesystem::file_size(path_, ec) == 0 || ec) {
      return false;
    }
    std::ifstream in(path_);
    std::string first;
    if (!std::getline(in, first)) return false;
    // getline removes only the line feed, so a file with CRLF line ends would otherwise put a
    // carriage return into the field.
    if (!first.empty() && first.back() == '\r') first.pop_back();
    text_ = std::move(first);
    return true;
  }

  std::string path_;
  std::optional<double> timeout_;
  bool have_text_ = false;
};

// Compares what an object shows with what a file holds. Only the file is waited for: once it can
// be read, a missing object or a different text fails on that same frame. The comparison is exact,
// with no pattern.
class ExpectFileTextStep final : public ScriptStep {
 public:
  ExpectFileTextStep(std::string name, std::string path, std::optional<double> timeout)
      : name_(std::move(name)), path_(std::move(path)), timeout_(timeout) {}
  StepResult step(Context& c) override {
    std::string expected;
    if (!read_all(expected)) {
      const double limit = timeout_ ? *timeout_ : c.options->file_timeout;
      if (elapsed(c) + 1e-6 >= limit && real_elapsed(c) + 1e-6 >= limit) {
        return failed(path_ + " did not appear with any text");
      }
      return running();
    }
    const GameObject* o = find_object(c, name_);
    if (std::string why = absent(o); !why.empty()) return failed(why);
    std::string shown;
    if (!read_text(*o, shown)) return failed("has no text");
    if (shown != expected) return failed("shows \"" + shown + "\", " + path_ + " holds \"" + expected + "\"");
    return done();
  }
  // Constant, as the step has no phase after the wait: the call that manages to read the file also
  // ends the step.
  bool waits_on_file() const override { return true; }

 private:
  // The whole file as save-text wrote it, without its last line end.
  bool read_all(std::string& out) const {
    std::error_code ec;
    // save-text adds a line end even to an empty text, so its file has at least one byte and is
    // not mistaken here for one that has yet to appear.
    if (!std::filesystem::is_regular_file(path_, ec) || std::filesystem::file_size(path_, ec) == 0 || ec) {
      return false;
    }
    std::ifstream in(path_, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Removes just the one line end that save-text added: "42\n" becomes "42", and a text that
    // itself ends in a line feed keeps its own. The file is opened as binary so that no other byte
    // changes before the comparison.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return true;
  }

  std::string name_;
  std::string path_;
  std::optional<double> timeout_;
};

class ScreenshotStep final : public ScriptStep {
 public:
  explicit ScreenshotStep(std::string path) : path_(std::move(path)) {}
  StepResult step(Context& c) override {
    if (!c.options->screenshot) return failed("screenshots need the drawing front end");
    // This wait has no timeout; it ends once the first frame has been counted.
    if (c.device->time().frame_count == 0) return running();  // nothing drawn yet
    std::string error;
    // The callback may fail without giving a reason, in which case the message names the path
    // instead.
    if (!c.options->screenshot(path_, error)) return failed(error.empty() ? "cannot write " + path_ : error);
    return done();
  }

 private:
  std::string path_;
};

// `layout-check` looks now; `layout-check on` / `off` turns the every-frame check on or off.
class LayoutCheckStep final : public ScriptStep {
 public:
  enum class Mode { Now, On, Off };
  explicit LayoutCheckStep(Mode mode) : mode_(mode) {}
  StepResult step(Context& c) override {
    if (mode_ != Mode::Now) {
      // The flag belongs to the runner's context and outlives this step, so "on" holds until a
      // later "off". When the context carries no flag, the command passes and changes nothing.
      if (c.layout_check) *c.layout_check = mode_ == Mode::On;
      return done();
    }
    if (c.device->time().frame_count == 0) return running();  // nothing laid out yet
    const std::string problems = ScriptRunner::check_layout(*c.device, *c.options);
    return problems.empty() ? done() : failed("the layout check found:\n  " + problems);
  }

 private:
  Mode mode_;
};

// Turns the screen (720 x 1280 or 1280 x 720) as a phone turned on its side would: for checking
// and taking pictures of a screen in the other shape.
class OrientationStep final : public ScriptStep {
 public:
  explicit OrientationStep(platform::Orientation o) : orientation_(o) {}
  StepResult step(Context& c) override {
    c.device->set_orientation(orientation_);
    return done_after_frame();
  }

 private:
  platform::Orientation orientation_;
};

class QuitStep final : public ScriptStep {
 public:
  StepResult step(Context& c) override {
    c.device->quit();
    return done();
  }
};

// --- the table of commands ------------------------------------------------------------------------

using Maker = std::function<std::unique_ptr<ScriptStep>(std::string_view rest, std::string& error)>;

// NAME and an optional timeout.
template <class Step>
Maker name_and_timeout(const char* usage) {
  // Keeps the usage pointer and not a copy, so it must be given a string that lives as long as the
  // table, such as a literal. Step needs a constructor that takes a name and an optional timeout.
  return [usage](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
    const auto w = words(rest);
    double timeout = 0.0;
    // The size tests come first, so w[1] is read only when it exists. A timeout left out becomes
    // nullopt, not 0: nullopt takes the default from the options, whereas 0 means a single look.
    if (w.empty() || w.size() > 2 || (w.size() == 2 && !to_seconds(w[1], timeout))) {
      error = std::string("expected ") + usage;
      return nullptr;
    }
    return std::make_unique<Step>(w[0], w.size() == 2 ? std::optional<double>(timeout) : std::nullopt);
  };
}

// A pattern in double quotes (\" inside), or one word.
bool take_pattern(std::string_view& rest, std::string& pattern) {
  rest = trim(rest);
  if (rest.empty()) return false;
  if (rest.front() != '"') {
    pattern = std::string(next_word(rest));
    return true;
  }
  pattern.clear();
  for (size_t i = 1; i < rest.size(); ++i) {
    // Only \" is unescaped; any other backslash passes through to the regex. The input "a \"b\"
    // \d+" 5 gives the pattern a "b" \d+ and leaves " 5" for the timeout.
    if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == '"') {
      pattern += '"';
      ++i;
    } else if (rest[i] == '"') {
      // Moves past the closing quote so that the caller goes on with what follows. When the quote
      // is missing, rest stays where it was and the caller reports its usage line.
      rest.remove_prefix(i + 1);
      return true;
    } else {
      pattern += rest[i];
    }
  }
  return false;  // no closing quote
}

// Maps each command to a function that parses its arguments. The table is built on first use and
// then shared. Each maker returns a step, or null with error set. The keys are views of literals,
// so a name built at run time must not be added as a key. Names and files split by words() cannot
// contain spaces.
const std::map<std::string_view, Maker>& makers() {
  static const std::map<std::string_view, Maker> table = {
      {"wait",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         const auto w = words(rest);
         double s = 0.0;
         if (w.size() != 1 || !to_seconds(w[0], s)) {
           error = "expected wait SECONDS";
           return nullptr;
         }
         return std::make_unique<WaitStep>(s);
       }},
      {"click",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         const auto w = words(rest);
         if (w.size() != 1) {
           error = "expected click NAME";
           return nullptr;
         }
         return std::make_unique<ClickStep>(w[0]);
       }},
      {"type",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         // Only the name is split off. The remainder is typed as one text with its inner spaces,
         // and nothing after the name is valid too: it clears the field.
         const std::string name(next_word(rest));
         if (name.empty()) {
           error = "expected type NAME TEXT";
           return nullptr;
         }
         while (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
         return std::make_unique<TypeStep>(name, std::string(rest));
       }},
      {"tap",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         const auto w = words(rest);
         double x = 0, y = 0;
         if (w.size() != 2 || !to_number(w[0], x) || !to_number(w[1], y)) {
           error = "expected tap X Y";
           return nullptr;
         }
         return std::make_unique<TapStep>(Vec2{static_cast<float>(x), static_cast<float>(y)});
       }},
      {"drag",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         const auto w = words(rest);
         double v[5] = {};
         bool ok = w.size() == 5;
         // Stops at the first bad number, and at once if the count is wrong, so w[i] stays in
         // range. Coordinates may be negative; only the duration is refused below zero.
         for (size_t i = 0; ok && i < 5; ++i) ok = to_number(w[i], v[i]);
         if (!ok || v[4] < 0.0) {
           error = "expected drag X1 Y1 X2 Y2 SECONDS";
           return nullptr;
         }
         return std::make_unique<DragStep>(Vec2{static_cast<float>(v[0]), static_cast<float>(v[1])},
                                           Vec2{static_cast<float>(v[2]), static_cast<float>(v[3])}, v[4]);
       }},
      {"press",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         const auto w = words(rest);
         if (w.size() != 1) {
           error = "expected press KEY";
           return nullptr;
         }
         return std::make_unique<HoldStep>(w[0], 0.0);
       }},
      {"hold",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         const auto w = words(rest);
         double s = 0.0;
         if (w.size() != 2 || !to_seconds(w[1], s)) {
           error = "expected hold KEY SECONDS";
           return nullptr;
         }
         return std::make_unique<HoldStep>(w[0], s);
       }},
      {"joystick",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         const auto w = words(rest);
         double x = 0, y = 0, s = 0;
         if (w.size() != 4 || !to_number(w[1], x) || !to_number(w[2], y) || !to_seconds(w[3], s)) {
           error = "expected joystick NAME X Y SECONDS";
           return nullptr;
         }
         return std::make_unique<JoystickStep>(w[0], Vec2{static_cast<float>(x), static_cast<float>(y)}, s);
       }},
      {"expect-active", name_and_timeout<ExpectActiveStep>("expect-active NAME [TIMEOUT]")},
      {"bot-play", name_and_timeout<BotPlayStep>("bot-play NAME [TIMEOUT]")},
      {"expect-hidden", name_and_timeout<ExpectHiddenStep>("expect-hidden NAME [TIMEOUT]")},
      {"expect-text",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         const std::string name(next_word(rest));
         std::string pattern;
         if (name.empty() || !take_pattern(rest, pattern)) {
           error = "expected expect-text NAME REGEX [TIMEOUT] (a REGEX with spaces in double quotes)";
           return nullptr;
         }
         // What is left after the pattern may be one timeout and nothing more. A pattern with
         // spaces but no quotes therefore tends to end here as a usage error.
         const auto tail = words(rest);
         double timeout = 0.0;
         if (tail.size() > 1 || (tail.size() == 1 && !to_seconds(tail[0], timeout))) {
           error = "expected expect-text NAME REGEX [TIMEOUT] (a REGEX with spaces in double quotes)";
           return nullptr;
         }
         std::regex re;
         try {
           // Compiled while the step is being made, so a bad pattern is reported with the command
           // and not in the middle of play. The exception is turned into error like any other bad
           // argument.
           re = std::regex(pattern);
         } catch (const std::regex_error& e) {
           error = "bad regular expression " + in_quotes(pattern) + ": " + e.what();
           return nullptr;
         }
         return std::make_unique<ExpectTextStep>(name, pattern, std::move(re),
                                                 tail.empty() ? std::nullopt : std::optional<double>(timeout));
       }},
      {"save-text",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         const auto w = words(rest);
         if (w.size() != 2) {
           error = "expected save-text NAME FILE";
           return nullptr;
         }
         return std::make_unique<SaveTextStep>(w[0], w[1]);
       }},
      {"type-file",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         const auto w = words(rest);
         double timeout = 0.0;
         if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && !to_seconds(w[2], timeout))) {
           error = "expected type-file NAME FILE [TIMEOUT]";
           return nullptr;
         }
         return std::make_unique<TypeFileStep>(w[0], w[1],
                                               w.size() == 3 ? std::optional<double>(timeout) : std::nullopt);
       }},
      {"expect-file-text",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         const auto w = words(rest);
         double timeout = 0.0;
         if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && !to_seconds(w[2], timeout))) {
           error = "expected expect-file-text NAME FILE [TIMEOUT]";
           return nullptr;
         }
         return std::make_unique<ExpectFileTextStep>(w[0], w[1],
                                                     w.size() == 3 ? std::optional<double>(timeout) : std::nullopt);
       }},
      {"screenshot",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         const auto w = words(rest);
         if (w.size() != 1) {
           error = "expected screenshot FILE";
           return nullptr;
         }
         return std::make_unique<ScreenshotStep>(w[0]);
       }},
      {"layout-check",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         const auto w = words(rest);
         using Mode = LayoutCheckStep::Mode;
         if (w.empty()) return std::make_unique<LayoutCheckStep>(Mode::Now);
         if (w.size() == 1 && (w[0] == "on" || w[0] == "off")) {
           return std::make_unique<LayoutCheckStep>(w[0] == "on" ? Mode::On : Mode::Off);
         }
         error = "expected layout-check, layout-check on or layout-check off";
         return nullptr;
       }},
      {"orientation",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         const auto w = words(rest);
         if (w.size() == 1 && (w[0] == "portrait" || w[0] == "landscape")) {
           return std::make_unique<OrientationStep>(w[0] == "portrait" ? platform::Orientation::Portrait
                                                                       : platform::Orientation::Landscape);
         }
         error = "expected orientation portrait or orientation landscape";
         return nullptr;
       }},
      {"quit",
       [](std::string_view rest, std::string& error) -> std::unique_ptr<ScriptStep> {
         // Refuses extra words instead of ignoring them, so a mistyped line does not end the run.
         if (!words(rest).empty()) {
           error = "quit takes nothing after it";
           return nullptr;
         }
         return std::make_unique<QuitStep>();
       }},
  };
  return table;
}

}  // namespace

// The way in from outside this file: finds the maker for the command and lets it parse rest. A
// null result means error holds the reason, so callers must test the pointer before they use the
// step.
std::unique_ptr<ScriptStep> make_script_step(std::string_view command, std::string_view rest, std::string& error) {
  const auto& table = makers();
  const auto it = table.find(command);
  if (it == table.end()) {
    std::string known;
    // The map keeps its keys sorted, so the known commands are listed in alphabetical order.
    for (const auto& [name, maker] : table) known += (known.empty() ? "" : ", ") + std::string(name);
    error = "unknown command '" + std::string(command) + "' (known: " + known + ")";
    return nullptr;
  }
  return it->second(rest, error);
}

}  // namespace qb::app
