#include "app/ScriptRunner.h"

#include <fstream>
#include <sstream>

#include "app/ScriptStep.h"
#include "platform/engine/Device.h"

namespace qb::app {

ScriptRunner::ScriptRunner(std::string name, ScriptOptions options)
    : name_(std::move(name)), options_(std::move(options)) {}

ScriptRunner::~ScriptRunner() = default;

std::unique_ptr<ScriptRunner> ScriptRunner::parse(std::string_view text, std::string name, ScriptOptions options,
                                                  std::string& error) {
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
  return parse(text.str(), path, std::move(options), error);
}

bool ScriptRunner::waiting_on_file() const {
  return !finished_ && next_ < steps_.size() && steps_[next_]->waits_on_file();
}

void ScriptRunner::fail(const ScriptStep& step, const std::string& what) {
  failure_ = name_ + ":" + std::to_string(step.line) + ": `" + step.text + "`: " + what;
  finished_ = true;
}

void ScriptRunner::tick(platform::Device& device) {
  if (finished_) return;
  Context c;
  c.device = &device;
  c.options = &options_;
  c.seen = &seen_;
  c.now = device.time().unscaled_time;
  c.real_now = std::chrono::steady_clock::now();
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
        if (device.quit_requested()) {
          finished_ = true;
          return;
        }
        if (r.status == StepStatus::DoneAfterFrame) {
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
