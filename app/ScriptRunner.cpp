/*
 * Turns a play script into a list of steps and runs them against a device, frame by frame. Parsing
 * builds every step up front, so a bad line stops the script before anything runs. Each tick first
 * looks at the layout, then runs steps from next_ on until one has to wait, fails or quits the
 * app. The outcome sits in finished_ and failure_, and once finished_ is set further ticks do
 * nothing.
 */
#include "app/ScriptRunner.h"

#include <fstream>
#include <sstream>

#include "app/ScriptStep.h"
#include "platform/engine/Device.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace qb::app {

ScriptRunner::ScriptRunner(std::string name, ScriptOptions options)
    : name_(std::move(name)), options_(std::move(options)), layout_check_(options_.layout_check) {}

ScriptRunner::~ScriptRunner() = default;

std::unique_ptr<ScriptRunner> ScriptRunner::parse(std::string_view text, std::string name, ScriptOptions options,
                                                  std::string& error) {
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<ScriptRunner> runner(new ScriptRunner(std::move(name), std::move(options)));
  int number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    std::string_view body = line;
    while (!body.empty() && (body.front() == ' ' || body.front() == '\t')) body.remove_prefix(1);
    if (body.empty() || body.front() == '#') continue;
    const size_t space = body.find_first_of(" \t");
    const std::string_view command = body.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? std::string_view{} : body.substr(space + 1);
    std::string why;
    std::unique_ptr<ScriptStep> step = make_script_step(command, rest, why);
    if (!step) {
      error = runner->name_ + ":" + std::to_string(number) + ": `" + std::string(body) + "`: " + why;
      return nullptr;
    }
    step->line = number;
    step->text = std::string(body);
    runner->steps_.push_back(std::move(step));
    if (end == text.size()) break;
  }
  return runner;
}

std::unique_ptr<ScriptRunner> ScriptRunner::load(const std::string& path, ScriptOptions options, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the script " + path;
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The temporary string is gone once parse returns, so what a step keeps of its line must be a
  // copy, as its text is.
  return parse(text.str(), path, std::move(options), error);
}

bool ScriptRunner::waiting_on_file() const {
  return !finished_ && next_ < steps_.size() && steps_[next_]->waits_on_file();
}

void ScriptRunner::fail(const ScriptStep& step, const std::string& what) {
  failure_ = name_ + ":" + std::to_string(step.line) + ": `" + step.text + "`: " + what;
  finished_ = true;
}

namespace {

// A panel that eases in has settled after this long even while other tweens run (a pulse, a
// balloon's rise), app seconds.
constexpr double kSettleSeconds = 0.4;

// What the UI shows, as one number: which graphics are drawn, where, and how long each text is.
size_t shown_signature(const platform::UiSystem& ui) {
  size_t h = 1469598103934665603ull;
  const auto mix = [&h](size_t v) { h = (h ^ v) * 1099511628211ull; };
  ui.for_each_draw_item([&](const platform::UiDrawItem& item) {
    mix(reinterpret_cast<size_t>(item.graphic));
    // Positions count in quarter units: an x of 10.1 and one of 10.2 both become 40, so a drift
    // that small is no change.
    mix(static_cast<size_t>(item.rect.x * 4.0f) ^ (static_cast<size_t>(item.rect.y * 4.0f) << 20));
    mix(static_cast<size_t>(item.rect.w * 4.0f) ^ (static_cast<size_t>(item.rect.h * 4.0f) << 20));
    if (item.graphic->kind() == platform::GraphicKind::Text) {
      // "Clicks: 1" turning into "Clicks: 2" leaves the signature as it was; "Clicks: 9" turning
      // into "Clicks: 10" does not.
      mix(static_cast<const platform::Text*>(item.graphic)->text.size());
    }
  });
  return h;
}

}  // namespace

std::string ScriptRunner::check_layout(platform::Device& device, const ScriptOptions& options) {
  const auto* ui = device.subsystem<platform::UiSystem>();
  if (!ui) return {};
  platform::LayoutCheckOptions check;
  if (options.measure) check.measure = options.measure;
  std::string out;
  for (const platform::LayoutProblem& p : platform::check_layout(*ui, check)) {
    out += (out.empty() ? "" : "\n  ") + platform::describe(p);
  }
  return out;
}

bool ScriptRunner::watch_layout(platform::Device& device, std::string& problems) {
  if (!layout_check_ || device.time().frame_count == 0) return true;
  const auto* ui = device.subsystem<platform::UiSystem>();
  if (!ui) return true;
  const double now = device.time().unscaled_time;
  const size_t signature = shown_signature(*ui);
  if (signature != shown_signature_) {
    shown_signature_ = signature;
    // Later changes do not restart the clock, so endless motion cannot put the check off. With
    // changes at 1.0 s and 1.2 s and a tween still running, the check comes on the first tick from
    // 1.4 s on; with no tween running it comes at once.
    if (!layout_pending_) changed_at_ = now;
    layout_pending_ = true;
  }
  if (!layout_pending_) return true;
  const auto* tweens = device.subsystem<platform::Tweens>();
  if (tweens && tweens->any_running() && now - changed_at_ < kSettleSeconds) return true;
  layout_pending_ = false;
  problems = check_layout(device, options_);
  return problems.empty();
}

void ScriptRunner::tick(platform::Device& device) {
  if (finished_) return;
  // Looking before the steps run judges what the last frame showed and blames the step that was
  // current then. A script without steps has no line to blame and simply finishes below.
  if (std::string problems; !watch_layout(device, problems) && !steps_.empty()) {
    const ScriptStep& at = *steps_[std::min(next_, steps_.size() - 1)];
    failure_ =
        name_ + ":" + std::to_string(at.line) + ": `" + at.text + "`: the layout check found:\n  " + problems;
    finished_ = true;
    return;
  }
  Context c;
  c.device = &device;
  c.options = &options_;
  c.seen = &seen_;
  c.now = device.time().unscaled_time;
  c.real_now = std::chrono::steady_clock::now();
  // Steps get the runner's own flag, not the option, so a `layout-check on` or `off` line takes
  // effect from the next tick's look.
  c.layout_check = &layout_check_;
  while (next_ < steps_.size()) {
    ScriptStep& step = *steps_[next_];
    const StepResult r = step.run(c);
    switch (r.status) {
      case StepStatus::Running:
        return;
      case StepStatus::Failed:
        fail(step, r.what);
        return;
      case StepStatus::Done:
      case StepStatus::DoneAfterFrame:
        ++next_;
        // Asked after each finished step, so the lines after a quit do not run. failure_ stays
        // empty, and the exit code is 0.
        if (device.quit_requested()) {
          finished_ = true;
          return;
        }
        if (r.status == StepStatus::DoneAfterFrame) {
          // Leaves the switch, not the loop. The loop condition then ends the loop and finished_
          // is set in this same tick, so running that last frame is up to the caller.
          if (next_ >= steps_.size()) break;  // the last line's input still gets its frame
          return;
        }
        break;
    }
  }
  // Every line held. Input fed by the last one is used by the frame after this tick.
  finished_ = next_ >= steps_.size();
}

}  // namespace qb::app
