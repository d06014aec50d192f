// quillbox-loadgen: rooms of two clients sending timestamped RPCs through one or several relays (or
// the plain echo server), reporting admission, delivery, order and one-way latency per relay and in
// total as one JSON line.
#include <enet/enet.h>
#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "relay/directory/RedisDirectory.h"
#include "relay/loadgen/LoadWorker.h"
#include "relay/loadgen/ProcessSample.h"

namespace {

using namespace qb::relay;

// Nearest-rank percentile of samples already sorted in ascending order: the rank is p times the
// count, rounded up, and the index is one less. With 5 samples p50 gives 2.5, rank 3, index 2;
// with 10 samples p99 gives rank 10, the largest. An empty list gives 0.
double percentile(const std::vector<float>& sorted, double p) {
  if (sorted.empty()) return 0.0;
  const auto index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size()))) - 1;
  return sorted[std::min(index, sorted.size() - 1)];
}

double round3(double v) {
  return std::round(v * 1000.0) / 1000.0;
}

// Each worker has one socket, but leave room for many workers.
void raise_fd_limit() {
  // Lifts the soft limit to the hard one, which needs no privilege. A failure is ignored and the
  // run goes on with the limit it has.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// The CPU and the largest resident size of one relay process over the run.
struct ProcessWatch {
  // 0 means that the pid is unknown, and the relay is then not sampled.
  int pid = 0;
  // The two ends of the CPU measurement. Either stays empty if the process could not be read, and
  // the relay's CPU and memory are then left out of its figures.
  std::optional<ProcessSample> at_steady_start, at_send_end;
  double rss_max = 0.0;
};

// Delivery, loss and latency figures of one relay or of all.
void write_figures(nlohmann::ordered_json& out, ShardResult& r) {
  // Sorts the caller's samples in place; the percentiles and the maximum below depend on it.
  std::sort(r.latencies_us.begin(), r.latencies_us.end());
  out["rooms"] = r.rooms;
  out["admitted"] = r.admitted;
  out["refused"] = r.refused;
  out["failed"] = r.failed;
  out["disconnected"] = r.disconnected;
  if (r.redirects > 0) out["redirects"] = r.redirects;
  out["sent"] = r.sent;
  out["received"] = r.received;
  // The counts are unsigned, so the difference is taken only when it is positive: 100 sent and 103
  // received gives 0 lost instead of wrapping round to a huge number.
  out["lost"] = r.sent > r.received ? r.sent - r.received : 0;
  out["out_of_order"] = r.out_of_order;
  // Latencies are kept in microseconds and reported in milliseconds: 1500 becomes 1.5.
  out["p50_ms"] = round3(percentile(r.latencies_us, 0.50) / 1000.0);
  out["p99_ms"] = round3(percentile(r.latencies_us, 0.99) / 1000.0);
  out["max_ms"] = round3(r.latencies_us.empty() ? 0.0 : r.latencies_us.back() / 1000.0);
}

}  // namespace

// The workers play the rooms while this thread sets the times they share through the clock and
// samples the relay processes. After joining them it merges their figures and prints the line. The
// exit code is 2 when the options, the directory or ENet keep the run from starting, 1 when the
// run was not clean and 0 when it was.
int main(int argc, char** argv) {
  LoadPlan plan;
  std::vector<std::string> relays;
  std::vector<int> relay_pids;
  std::string directory;
  std::string directory_password_file;
  std::vector<std::string> sources;
  int source_count = 0;
  int rooms = 10;
  int threads = 4;
  // Seconds that all rooms together have to settle when there is no ramp; no option changes it.
  double setup_timeout = 60.0;
  std::uint64_t seed = 0;

  CLI::App app{"quillbox-loadgen: load and latency test for quillbox-relay"};
  app.add_option("--relay", relays,
                 "relay address HOST:PORT (IPv4); several (repeated or comma-separated) spread "
                 "the rooms over them in turn")
      ->delimiter(',');
  app.add_option(
      "--directory", directory,
      "Redis HOST:PORT of the relays' room directory: the load goes to every relay registered there");
  app.add_option("--directory-password-file", directory_password_file,
                 "file whose first line is the directory's Redis password (default: the environment variable "
                 "QUILLBOX_DIRECTORY_PASSWORD, or none)");
  app.add_option("--relay-pid", relay_pids,
                 "pid of each relay, in the order of --relay, to report its CPU and memory")
      ->delimiter(',');
  app.add_option("--rooms", rooms, "rooms of two clients")
      ->check(CLI::Range(1, 20000))
      ->capture_default_str();
  app.add_option("--rate", plan.rate, "RPCs per second per client")
      ->check(CLI::Range(0.1, 1000.0))
      ->capture_default_str();
  app.add_option("--seconds", plan.seconds,
                 "length of the send phase (with --ramp: after the last room opened)")
      ->check(CLI::Range(0.1, 3600.0))
      ->capture_default_str();
  app.add_option(
         "--ramp", plan.ramp,
         "rooms opened per second, each sending once both members are in (0: open every room, then all send)")
      ->check(CLI::Range(0.0, 100000.0))
      ->capture_default_str();
  app.add_option("--room-timeout", plan.room_timeout, "seconds a room has to get both members in")
      ->check(CLI::Range(1.0, 600.0))
      ->capture_default_str();
  app.add_flag("--join-elsewhere", plan.join_elsewhere,
               "joiners connect to the next relay of the list and follow its redirect to the room's relay");
  app.add_option("--source", sources, "local address to send from (several spread the clients over them)")
      ->delimiter(',');
  app.add_option("--sources", source_count, "send from 127.0.0.1 to 127.0.0.N (loopback aliases)")
      ->check(CLI::Range(1, 254));
  app.add_option(
         "--kill", plan.kill,
         "rooms whose joiner vanishes without a word once every room sends; their partners' leave notices "
         "are timed")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--kill-spread", plan.kill_spread, "seconds over which those joiners vanish")
      ->check(CLI::Range(0.0, 60.0))
      ->capture_default_str();
  app.add_option("--lobbies", plan.lobbies,
                 "of the rooms, the last opened wait in their lobby without a word once both members are in, "
                 "then all start sending at once (the figures of both groups are reported apart)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--lobby-start", plan.lobby_start, "seconds into the steady phase when the lobbies start")
      ->check(CLI::Range(0.0, 3600.0))
      ->capture_default_str();
  app.add_option("--stall", plan.stall,
                 "rooms whose joiner stops taking anything (as if frozen) while its creator sends fast and "
                 "large; the relay's memory before and after is reported")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--stall-at", plan.stall_at, "seconds into the steady phase when those joiners stall")
      ->check(CLI::Range(0.0, 3600.0))
      ->capture_default_str();
  app.add_option("--stall-rate", plan.stall_rate, "RPCs per second the creator of a stalled room sends")
      ->check(CLI::Range(1.0, 100000.0))
      ->capture_default_str();
  app.add_option("--stall-bytes", plan.stall_bytes, "padding in each of those RPCs")
      ->check(CLI::Range(0, 4000))
      ->capture_default_str();
  app.add_option("--seed", seed, "seed for the kill times (default: from the system)");
  app.add_flag("--echo", plan.echo, "target quillbox-echo instead of the relay");
  app.add_option("--threads", threads,
                 "client threads, each with one ENet host (at least one per 4000 clients)")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  app.add_option("--app-id", plan.app_id, "application id for the handshake")->capture_default_str();
  CLI11_PARSE(app, argc, argv);
  // Lobbies must start inside the send phase, or they would have no time to send: with the default
  // start of 2 seconds, --seconds 2 is refused as well.
  if (plan.lobbies > rooms || (plan.lobbies > 0 && plan.lobby_start >= plan.seconds)) {
    std::fprintf(stderr, "--lobbies takes at most --rooms rooms, starting before --seconds are over\n");
    return 2;
  }

  // Relays from the directory come first, then those given with --relay; both options can be used
  // together. The position in this list is the index that the workers' figures are kept under.
  std::vector<LoadTarget> targets;
  if (!directory.empty()) {
    std::string host;
    std::uint16_t port = 0;
    if (!split_host_port(directory, host, port)) {
      std::fprintf(stderr, "--directory must be HOST:PORT\n");
      return 2;
    }
    std::vector<DirectoryRelay> listed;
    std::string error;
    std::string password;
    // The password is read first because the listing needs it. If either step fails, its message
    // is printed and nothing is started.
    if (!read_directory_password(directory_password_file, password, error) ||
        !list_directory_relays(host, port, listed, error, password)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    // A pid from the directory means something only on the machine where that relay runs, so it is
    // kept when the machine names match and is otherwise 0. The last byte of the buffer is held
    // back so that the name stays terminated.
    char machine[256] = {};
    gethostname(machine, sizeof machine - 1);
    for (const DirectoryRelay& r : listed)
      targets.push_back({r.host, r.port, r.machine == machine ? r.pid : 0});
    if (targets.empty()) {
      std::fprintf(stderr, "no relay is registered in the directory at %s\n", directory.c_str());
      return 2;
    }
  }
  for (std::size_t i = 0; i < relays.size(); ++i) {
    LoadTarget t;
    if (!split_host_port(relays[i], t.host, t.port)) {
      std::fprintf(stderr, "--relay must be HOST:PORT, not '%s'\n", relays[i].c_str());
      return 2;
    }
    // Pids are matched by position among the --relay options, not in the joined list; a relay
    // without one keeps 0 and is not sampled.
    if (i < relay_pids.size()) t.pid = relay_pids[i];
    targets.push_back(t);
  }
  // With neither a directory nor a --relay, the load goes to a relay on this machine, which can
  // still be given a pid.
  if (targets.empty()) targets.push_back({"127.0.0.1", 7777, relay_pids.empty() ? 0 : relay_pids[0]});
  if (plan.echo && targets.size() > 1) {
    std::fprintf(stderr, "--echo takes one address\n");
    return 2;
  }
  // Added to the --source addresses rather than replacing them.
  for (int i = 1; i <= source_count; ++i) sources.push_back("127.0.0." + std::to_string(i));
  raise_fd_limit();
  if (enet_initialize() != 0) {
    std::fprintf(stderr, "ENet failed to initialise\n");
    return 2;
  }

  // ENet has 4095 peers per host: at least one worker per 4000 connections (a redirected joiner
  // holds two for a moment).
  const int slots_per_room = plan.join_elsewhere ? 3 : 2;
  // Rounds up: 5000 rooms with 2 slots each are 10000 connections, and (10000 + 3999) / 4000 gives
  // at least 3 workers; with 3 slots it gives 4. The cap at the number of rooms leaves no worker
  // without a room.
  threads = std::min(std::max(threads, (rooms * slots_per_room + 3999) / 4000), rooms);
  // Clients that share one source address on one relay, if they spread evenly: 3000 rooms from 2
  // addresses to one relay give 6000 / 2 = 3000. Having no source counts as one address. The
  // result only decides whether the note is printed.
  const std::size_t per_source =
      static_cast<std::size_t>(rooms) * 2 / (std::max<std::size_t>(sources.size(), 1) * targets.size());
  if (per_source > 1000) {
    std::fprintf(stderr,
                 "note: about %zu clients per relay from one address; a relay takes 1000 by default "
                 "(--max-peers-per-address): use --sources\n",
                 per_source);
  }
  // 0 stands for no seed given, so --seed 0 also draws one from the system. Two 32-bit draws fill
  // the 64 bits, and the generator then hands each worker a seed of its own.
  if (seed == 0) seed = std::random_device{}() | (static_cast<std::uint64_t>(std::random_device{}()) << 32);
  std::mt19937_64 seeds(seed);

  LoadTargets shared_targets(targets);
  LoadClock clock;
  const long long now0 = steady_now_ns();
  if (plan.ramp > 0.0) {
    // Rooms open over `rooms / ramp` seconds; the steady phase starts a second after the last.
    const long long open_start = now0 + 200'000'000;
    // With 100 rooms at 50 a second this is 100 / 50 + 1 = 3 seconds after the first room opens.
    const long long steady = open_start + static_cast<long long>((rooms / plan.ramp + 1.0) * 1e9);
    clock.open_start_ns = open_start;
    clock.send_start_ns = open_start;
    clock.steady_start_ns = steady;
    clock.send_end_ns = steady + static_cast<long long>(plan.seconds * 1e9);
    // With a ramp all times are known in advance, so they are set before any worker thread exists
    // and nothing has to wait for the rooms to settle.
    clock.go = true;
  }
  std::vector<std::unique_ptr<LoadWorker>> workers;
  int first = 0;
  for (int t = 0; t < threads; ++t) {
    // The first workers take the remainder: 10 rooms on 4 threads are split 3, 3, 2, 2, starting
    // at rooms 0, 3, 6 and 8, so the ranges neither overlap nor leave gaps.
    const int count = rooms / threads + (t < rooms % threads ? 1 : 0);
    const std::string source = sources.empty() ? "" : sources[static_cast<std::size_t>(t) % sources.size()];
    workers.push_back(
        std::make_unique<LoadWorker>(plan, shared_targets, clock, first, count, rooms, source, seeds()));
    first += count;
  }
  std::vector<std::thread> running;
  // Each thread holds a reference to an element of the vector, so the vector must not change until
  // the threads are joined.
  for (auto& w : workers) running.emplace_back([&w] { w->run(); });

  // Covers only the relays known at the start, in the same order as the target list; one that a
  // redirect adds later has no entry here.
  std::vector<ProcessWatch> watches(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i) watches[i].pid = targets[i].pid;
  const auto sample_rss = [&] {
    for (ProcessWatch& w : watches) {
      if (w.pid <= 0) continue;
      // A process that cannot be read leaves its peak as it was.
      if (auto s = ProcessSample::read(w.pid)) w.rss_max = std::max(w.rss_max, s->rss_mib);
    }
  };

  bool ready = true;
  // Without a ramp, sending waits until every room has an outcome. Refused and failed rooms count
  // as settled too, so being ready does not mean that all rooms were admitted.
  if (plan.ramp <= 0.0) {
    const long long setup_deadline = now0 + static_cast<long long>(setup_timeout * 1e9);
    while (clock.rooms_settled.load() < rooms && !clock.abort && steady_now_ns() < setup_deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ready = clock.rooms_settled.load() >= rooms && !clock.abort;
    if (!ready) {
      std::fprintf(stderr, "setup failed: %d of %d rooms settled\n", clock.rooms_settled.load(), rooms);
      // Tells the workers to give up, since their threads are joined below in this case too.
      clock.abort = true;
    } else {
      const long long start = steady_now_ns() + 200'000'000;  // 0.2 s for every worker to notice
      clock.send_start_ns = start;
      clock.steady_start_ns = start;
      clock.send_end_ns = start + static_cast<long long>(plan.seconds * 1e9);
      // Stored after the three times, so that a worker that sees it set also finds them filled in.
      clock.go = true;
    }
  }

  // Each relay's CPU over the steady phase, and its largest resident size seen during the run.
  if (ready) {
    // Lasts through the whole opening of the rooms with a ramp, and about 0.2 s without one. The
    // memory peak is already tracked here.
    while (steady_now_ns() < clock.steady_start_ns.load() && !clock.abort) {
      sample_rss();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (ProcessWatch& w : watches) {
      if (w.pid > 0) w.at_steady_start = ProcessSample::read(w.pid);
    }
    const long long end = clock.send_end_ns.load();
    // A stalled peer's queue lives for a moment only: its peak needs closer samples.
    const long long sample_ms = plan.stall > 0 ? 20 : 500;
    while (steady_now_ns() < end && !clock.abort) {
      // Shortens the last sleep to what is left: with 130 ms to go it sleeps 131 ms, not 500. The
      // added millisecond keeps the loop from spinning when less than one is left.
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::min<long long>(sample_ms, (end - steady_now_ns()) / 1000000 + 1)));
      sample_rss();
    }
    // Read before the join, so the workers' wait for stragglers stays out of the CPU figure.
    for (ProcessWatch& w : watches) {
      if (w.pid > 0) w.at_send_end = ProcessSample::read(w.pid);
    }
  }
  // The results are read below without a lock, which needs every worker to have ended. After this
  // no redirect can add a relay either, so the length of the list is final.
  for (auto& t : running) t.join();

  // Relays reached by redirect only are added at the end of the list.
  const std::size_t n_shards = shared_targets.size();
  std::vector<ShardResult> shards(n_shards);
  ShardResult total;
  ShardResult playing;
  ShardResult lobbies;
  std::map<std::string, std::uint64_t> refusals;
  std::vector<float> leave_ms;
  std::uint64_t killed = 0;
  std::vector<float> stall_close_ms;
  std::uint64_t stalled = 0;
  std::uint64_t unexpected = 0;
  std::string error;
  std::string first_disconnect;
  for (const auto& w : workers) {
    LoadResult& r = w->result();
    // Hands the samples over to the merged figures, so the worker's own must not be used after
    // this.
    for (std::size_t i = 0; i < r.shards.size(); ++i) shards[i].add(std::move(r.shards[i]));
    playing.add(std::move(r.playing));
    lobbies.add(std::move(r.lobbies));
    for (const auto& [reason, count] : r.refusals) refusals[reason] += count;
    leave_ms.insert(leave_ms.end(), r.leave_ms.begin(), r.leave_ms.end());
    killed += r.killed;
    stall_close_ms.insert(stall_close_ms.end(), r.stall_close_ms.begin(), r.stall_close_ms.end());
    stalled += r.stalled;
    unexpected += r.unexpected;
    // Keeps one message, from the first worker in the list that has any, which need not be the
    // earliest in time.
    if (error.empty()) error = w->error();
    if (first_disconnect.empty()) first_disconnect = r.first_disconnect;
  }

  nlohmann::ordered_json line;
  line["target"] = plan.echo ? "echo" : "relay";
  line["relays"] = n_shards;
  line["clients"] = rooms * 2;
  line["rate"] = plan.rate;
  line["seconds"] = plan.seconds;
  if (plan.ramp > 0.0) line["ramp"] = plan.ramp;
  double cpu_total = 0.0;
  double rss_total = 0.0;
  bool any_cpu = false;
  // Stays 0 when the setup failed, as neither time was set; the check below then avoids dividing
  // by it.
  const double steady_seconds =
      static_cast<double>(clock.send_end_ns.load() - clock.steady_start_ns.load()) * 1e-9;
  nlohmann::ordered_json per_shard = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < n_shards; ++i) {
    nlohmann::ordered_json s;
    s["relay"] = shared_targets.at(i).name();
    write_figures(s, shards[i]);
    if (i < watches.size() && watches[i].at_steady_start && watches[i].at_send_end && steady_seconds > 0.0) {
      const ProcessWatch& w = watches[i];
      // CPU time over elapsed time, where 100 is one core fully used: 15 CPU seconds in a
      // 30-second phase give 50.
      const double cpu =
          (w.at_send_end->cpu_seconds - w.at_steady_start->cpu_seconds) / steady_seconds * 100.0;
      const double rss = std::max(w.rss_max, w.at_send_end->rss_mib);
      s["cpu_percent"] = round3(cpu);
      s["rss_mib"] = round3(rss);
      cpu_total += cpu;
      rss_total += rss;
      any_cpu = true;
    }
    // Moved only once the relay's own figures are written. The total's percentiles then come from
    // all samples pooled, not from averaging those of the relays.
    total.add(std::move(shards[i]));
    per_shard.push_back(std::move(s));
  }
  nlohmann::ordered_json totals;
  write_figures(totals, total);
  // Copied one by one so that the totals stand at the top level of the line instead of in an
  // object of their own.
  for (auto& [key, value] : totals.items()) line[key] = value;
  if (unexpected > 0) line["unexpected"] = unexpected;
  if (any_cpu) {
    // Summed over the relays: for one relay, its own figures.
    line["relay_cpu_percent"] = round3(cpu_total);
    line["relay_rss_mib"] = round3(rss_total);
  }
  if (!refusals.empty()) line["refusals"] = refusals;
  if (plan.kill > 0) {
    std::sort(leave_ms.begin(), leave_ms.end());
    nlohmann::ordered_json leave;
    leave["killed"] = killed;
    // Lower than the number killed when some partners got no leave notice.
    leave["noticed"] = leave_ms.size();
    leave["within_3s"] =
        std::count_if(leave_ms.begin(), leave_ms.end(), [](float ms) { return ms <= 3000.0f; });
    leave["min_ms"] = round3(leave_ms.empty() ? 0.0 : leave_ms.front());
    leave["p50_ms"] = round3(percentile(leave_ms, 0.50));
    leave["p90_ms"] = round3(percentile(leave_ms, 0.90));
    leave["p99_ms"] = round3(percentile(leave_ms, 0.99));
    leave["max_ms"] = round3(leave_ms.empty() ? 0.0 : leave_ms.back());
    line["leave"] = leave;
  }
  if (plan.stall > 0) {
    std::sort(stall_close_ms.begin(), stall_close_ms.end());
    nlohmann::ordered_json stall;
    stall["stalled"] = stalled;
    // Stalled joiners whose departure their partner was told of, out of the number above.
    stall["closed"] = stall_close_ms.size();
    stall["close_p50_ms"] = round3(percentile(stall_close_ms, 0.50));
    stall["close_max_ms"] = round3(stall_close_ms.empty() ? 0.0 : stall_close_ms.back());
    // The relay's memory as the steady phase started (before the stall) and the most seen.
    if (!watches.empty() && watches[0].at_steady_start) {
      // Both memory figures here are those of the first relay in the list, even when the run has
      // several.
      stall["rss_before_mib"] = round3(watches[0].at_steady_start->rss_mib);
      stall["rss_max_mib"] = round3(watches[0].rss_max);
    }
    line["stall"] = stall;
  }
  if (plan.lobbies > 0) {
    nlohmann::ordered_json group;
    write_figures(group, playing);
    line["playing"] = group;
    // Starts from an empty object because write_figures leaves out redirects when there are none:
    // a count left over from the playing rooms would otherwise show up under the lobbies.
    group = nlohmann::ordered_json::object();
    write_figures(group, lobbies);
    group["start_s"] = plan.lobby_start;
    line["lobbies"] = group;
  }
  // With a single relay this would only repeat the totals.
  if (n_shards > 1) line["shards"] = per_shard;
  // Only one error is reported: a failed setup comes before a worker's error, and that before a
  // lost connection.
  if (!ready) {
    line["error"] = "setup failed";
  } else if (!error.empty()) {
    line["error"] = error;
  } else if (!first_disconnect.empty()) {
    line["error"] = first_disconnect;
  }
  std::printf("%s\n", line.dump().c_str());
  enet_deinitialize();
  // Requiring something to have been sent keeps an idle run, where 0 equals 0, from passing.
  // Refused rooms alone do not make a run fail; they show only in the figures.
  const bool clean = ready && error.empty() && total.failed == 0 && total.disconnected == 0 &&
                     total.sent > 0 && total.sent == total.received && total.out_of_order == 0;
  return clean ? 0 : 1;
}
