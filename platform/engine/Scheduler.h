#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/engine/Scopes.h"

namespace qb::platform {

class Component;
class Log;

// The device's timed routines and delayed calls. Entries refer to their component weakly; stopping
// only marks an entry, and frames are freed outside the resume pass, so a routine may stop itself or
// destroy its own object without freeing the coroutine it is running in.
class Scheduler {
 public:
  explicit Scheduler(Log& log) : log_(&log) {}
  ~Scheduler();

  // `scope`: the scope the routine or call belongs to (0: none); it ends when that scope closes.
  void start(Component& owner, std::string name, Routine routine, double now, long long frame,
             ScopeId scope = 0);
  void stop(const Component& owner, std::string_view name);
  void stop_all(const Component& owner);
  bool running(const Component& owner, std::string_view name) const;

  void invoke(Component& owner, std::string name, double fire_at, float repeat_rate,
              std::function<void()> fn, ScopeId scope = 0);
  void cancel_invoke(const Component& owner, std::string_view name);
  void cancel_all_invokes(const Component& owner);
  bool invoking(const Component& owner, std::string_view name) const;

  // Resumes routines whose wait is over (not end-of-frame waits), then fires due delayed calls.
  void run_frame_pass(double now, long long frame);
  // Resumes routines waiting for the end of the frame.
  void run_end_of_frame_pass(double now, long long frame);
  // Stops the routines and cancels the delayed calls of scope `closed` and of the scopes inside it.
  void end_scope(ScopeId closed);
  // Drops every entry (scene unload).
  void clear();

  size_t routine_count() const;
  size_t invoke_count() const;

 private:
  struct RoutineEntry {
    std::weak_ptr<Component> owner;
    const Component* owner_raw = nullptr;
    std::string name;
    std::vector<Routine> stack;  // the routine and any nested routines it awaits; top is running
    double resume_at = 0.0;
    long long suspended_frame = 0;
    ScopeId scope = 0;
    bool stopped = false;
  };
  struct InvokeEntry {
    std::weak_ptr<Component> owner;
    const Component* owner_raw = nullptr;
    std::string name;
    double fire_at = 0.0;
    float repeat_rate = 0.0f;
    std::function<void()> fn;
    ScopeId scope = 0;
    bool cancelled = false;
  };

  // Runs the top of the stack until it waits or the whole stack is done. False when done.
  bool advance(RoutineEntry& e, double now, long long frame);
  bool ready(const RoutineEntry& e, double now, long long frame, bool end_of_frame) const;
  void resume_ready(double now, long long frame, bool end_of_frame);
  void sweep();

  Log* log_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<std::unique_ptr<InvokeEntry>> invokes_;
  int depth_ = 0;  // > 0 while a pass or a start is running routines
};

}  // namespace qb::platform
