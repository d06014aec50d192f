// quillbox-loadgen: rooms of two clients sending timestamped RPCs through the relay (or the plain
// echo server), reporting delivery, order and one-way latency as one JSON line.
#include <CLI/CLI.hpp>
#include <enet/enet.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "relay/loadgen/LoadWorker.h"
#include "relay/loadgen/ProcessSample.h"

namespace {

double percentile_ms(const std::vector<float>& sorted_us, double p) {
  if (sorted_us.empty()) return 0.0;
  const auto index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted_us.size()))) - 1;
  return sorted_us[std::min(index, sorted_us.size() - 1)] / 1000.0;
}

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// Each worker has one socket, but leave room for many workers.
void raise_fd_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qb::relay;
  LoadPlan plan;
  std::string relay = "127.0.0.1:7777";
  int rooms = 10;
  int threads = 4;
  int relay_pid = 0;
  double setup_timeout = 60.0;

  CLI::App app{"quillbox-loadgen: load and latency test for quillbox-relay"};
  app.add_option("--relay", relay, "relay address HOST:PORT (IPv4)")->capture_default_str();
  app.add_option("--rooms", rooms, "rooms of two clients")->check(CLI::Range(1, 2000))->capture_default_str();
  app.add_option("--rate", plan.rate, "RPCs per second per client")->check(CLI::Range(0.1, 1000.0))->capture_default_str();
  app.add_option("--seconds", plan.seconds, "length of the send phase")->check(CLI::Range(0.1, 3600.0))->capture_default_str();
  app.add_option("--relay-pid", relay_pid, "pid of the relay, to report its CPU and memory");
  app.add_flag("--echo", plan.echo, "target quillbox-echo instead of the relay");
  app.add_option("--threads", threads, "client threads, each with one ENet host")->check(CLI::Range(1, 64))->capture_default_str();
  app.add_option("--app-id", plan.app_id, "application id for the handshake")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  const auto colon = relay.rfind(':');
  if (colon == std::string::npos) {
    std::fprintf(stderr, "--relay must be HOST:PORT\n");
    return 2;
  }
  plan.host = relay.substr(0, colon);
  plan.port = static_cast<std::uint16_t>(std::stoi(relay.substr(colon + 1)));
  raise_fd_limit();
  if (enet_initialize() != 0) {
    std::fprintf(stderr, "ENet failed to initialise\n");
    return 2;
  }

  threads = std::min(threads, rooms);
  LoadClock clock;
  std::vector<std::unique_ptr<LoadWorker>> workers;
  int first = 0;
  for (int t = 0; t < threads; ++t) {
    const int count = rooms / threads + (t < rooms % threads ? 1 : 0);
    workers.push_back(std::make_unique<LoadWorker>(plan, clock, first, count));
    first += count;
  }
  std::vector<std::thread> running;
  for (auto& w : workers) running.emplace_back([&w] { w->run(); });

  const long long setup_deadline = steady_now_ns() + static_cast<long long>(setup_timeout * 1e9);
  while (clock.rooms_ready.load() < rooms && !clock.abort && steady_now_ns() < setup_deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool ready = clock.rooms_ready.load() >= rooms && !clock.abort;
  if (!ready) {
    std::fprintf(stderr, "setup failed: %d of %d rooms ready\n", clock.rooms_ready.load(), rooms);
    clock.abort = true;
  } else {
    clock.send_start_ns = steady_now_ns() + 200'000'000;  // 0.2 s for every worker to notice
    clock.go = true;
  }

  // The relay's CPU over the send phase, and its largest resident size seen during it.
  std::optional<ProcessSample> cpu_start, cpu_end;
  double rss_max = 0.0;
  if (ready && relay_pid > 0) {
    while (steady_now_ns() < clock.send_start_ns.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cpu_start = ProcessSample::read(relay_pid);
    const long long end = clock.send_start_ns.load() + static_cast<long long>(plan.seconds * 1e9);
    while (steady_now_ns() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(500, (end - steady_now_ns()) / 1000000 + 1)));
      if (auto s = ProcessSample::read(relay_pid)) rss_max = std::max(rss_max, s->rss_mib);
    }
    cpu_end = ProcessSample::read(relay_pid);
  }
  for (auto& t : running) t.join();

  LoadResult total;
  std::string error;
  for (const auto& w : workers) {
    const LoadResult& r = w->result();
    total.sent += r.sent;
    total.received += r.received;
    total.out_of_order += r.out_of_order;
    total.unexpected += r.unexpected;
    total.latencies_us.insert(total.latencies_us.end(), r.latencies_us.begin(), r.latencies_us.end());
    if (error.empty()) error = w->error();
  }
  std::sort(total.latencies_us.begin(), total.latencies_us.end());
  const std::uint64_t lost = total.sent > total.received ? total.sent - total.received : 0;

  nlohmann::ordered_json line;
  line["target"] = plan.echo ? "echo" : "relay";
  line["rooms"] = rooms;
  line["clients"] = rooms * 2;
  line["rate"] = plan.rate;
  line["seconds"] = plan.seconds;
  line["sent"] = total.sent;
  line["received"] = total.received;
  line["lost"] = lost;
  line["out_of_order"] = total.out_of_order;
  line["p50_ms"] = round3(percentile_ms(total.latencies_us, 0.50));
  line["p99_ms"] = round3(percentile_ms(total.latencies_us, 0.99));
  line["max_ms"] = round3(total.latencies_us.empty() ? 0.0 : total.latencies_us.back() / 1000.0);
  if (total.unexpected > 0) line["unexpected"] = total.unexpected;
  if (cpu_start && cpu_end) {
    line["relay_cpu_percent"] = round3((cpu_end->cpu_seconds - cpu_start->cpu_seconds) / plan.seconds * 100.0);
    line["relay_rss_mib"] = round3(std::max(rss_max, cpu_end->rss_mib));
  }
  if (!ready) line["error"] = "setup failed";
  else if (!error.empty()) line["error"] = error;
  std::printf("%s\n", line.dump().c_str());
  enet_deinitialize();
  return ready && error.empty() && lost == 0 && total.out_of_order == 0 && total.sent > 0 ? 0 : 1;
}
