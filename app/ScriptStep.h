#pragma once
// One line of a play script, as the runner executes it (see ScriptRunner.h for the language).
#include <memory>
#include <string>
#include <string_view>

#include "app/ScriptRunner.h"

namespace qb::app {

enum class StepStatus {
  Running,         // not finished: run again before the next frame
  Done,            // finished; the next line may run at once
  DoneAfterFrame,  // finished, but it fed input: the next line runs after a frame has used it
  Failed,          // the line did not hold; `what` says what was seen
};

struct StepResult {
  StepStatus status = StepStatus::Running;
  std::string what;
};

class ScriptStep {
 public:
  virtual ~ScriptStep() = default;

  int line = 0;      // 1-based line number in the script
  std::string text;  // the line as written

  // Runs the line for this tick; the first call records when the line started.
  StepResult run(ScriptRunner::Context& c);
  virtual bool waits_on_file() const { return false; }

 protected:
  virtual StepResult step(ScriptRunner::Context& c) = 0;
  // App seconds and real seconds since the line started.
  double elapsed(const ScriptRunner::Context& c) const { return c.now - started_at_; }
  double real_elapsed(const ScriptRunner::Context& c) const;

  static StepResult running() { return {StepStatus::Running, {}}; }
  static StepResult done() { return {StepStatus::Done, {}}; }
  static StepResult done_after_frame() { return {StepStatus::DoneAfterFrame, {}}; }
  static StepResult failed(std::string what) { return {StepStatus::Failed, std::move(what)}; }

 private:
  bool started_ = false;
  double started_at_ = 0.0;
  std::chrono::steady_clock::time_point real_started_at_;
};

// The step for one command and the rest of its line; null with `error` set when the arguments are
// wrong. The command names are the table in ScriptCommands.cpp.
std::unique_ptr<ScriptStep> make_script_step(std::string_view command, std::string_view rest, std::string& error);

}  // namespace qb::app
