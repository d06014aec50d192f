// quillbox-relay: the realtime relay for online parties.
#include <CLI/CLI.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <csignal>
#include <memory>
#include <cstdio>

#include "relay/directory/RedisDirectory.h"
#include "relay/server/RelayServer.h"

namespace {

// Set by the signal handler and polled by the loop in main. volatile sig_atomic_t is the type a
// handler may portably write while the main program reads it; nothing resets it, so further
// signals change nothing.
volatile std::sig_atomic_t g_stop_requested = 0;

// Only raises the flag, because logging, freeing memory or stopping the server are not
// async-signal-safe. The real shutdown runs in main once the loop sees the flag.
extern "C" void request_stop(int) { g_stop_requested = 1; }

// Writes one line of counters and load figures. cpu, room_cost and fixed_cost are fractions of one
// core, so 0.25 prints as 25% and a room cost of 0.0012 as 0.120%.
void log_stats(const qb::relay::RelayServer& server) {
  const auto& s = server.core().stats();
  const auto& load = server.load().figures();
  spdlog::info(
      "peers {} rooms {} | received {} sent {} malformed {} failed joins {} rate limited {} not owner {} | "
      "timed out {} queue overflows {} refused: full {} address cap {} busy {} | loop {:.0f}%{}, {:.3f}% a room, "
      "{:.0f}% fixed, budget {}",
      server.core().peer_count(), server.core().room_count(), s.packets_received, s.packets_sent, s.malformed,
      s.failed_joins, s.rate_limited, s.not_owner, s.timed_out, server.queue_overflows(), server.refused_full(),
      s.address_limited, s.busy_refusals, load.cpu * 100.0, server.load().busy() ? " (busy)" : "",
      load.room_cost * 100.0, load.fixed_cost * 100.0, server.load().room_budget());
}

}  // namespace

int main(int argc, char** argv) {
  qb::relay::RelayServerOptions options;
  std::string log_level = "info";
  double stats_interval = 60.0;
  // The options hold bytes while the flags take KiB, so the defaults are divided here for the help
  // text and both values are multiplied back after parsing.
  std::size_t socket_buffer_kib = options.socket_buffer_bytes / 1024;
  std::size_t max_queued_kib = options.max_queued_bytes / 1024;
  std::string directory;
  std::string advertise;
  std::uint32_t directory_ttl_ms = 10000;
  std::string directory_password_file;

  CLI::App app{"quillbox-relay: rooms, RPCs and networked objects for Quillbox online parties (UDP)"};
  app.add_option("--port", options.port, "UDP port to listen on; 0 picks a free one")->capture_default_str();
  app.add_option("--bind", options.bind, "IPv4 address to listen on")->capture_default_str();
  app.add_option("--max-peers", options.max_peers, "simultaneous connections; past them a connection is refused")
      ->check(CLI::Range(1, 4079))
      ->capture_default_str();
  app.add_option("--max-peers-per-address", options.core.max_peers_per_address,
                 "simultaneous connections from one address (0: no cap)")
      ->capture_default_str();
  app.add_option("--peer-timeout-ms", options.peer_timeout_ms, "a peer silent this many milliseconds is dropped")
      ->check(CLI::Range(100, 600000))
      ->capture_default_str();
  app.add_option("--socket-buffer-kb", socket_buffer_kib, "socket receive and send buffer in KiB")
      ->check(CLI::Range(64, 1 << 20))
      ->capture_default_str();
  app.add_option("--max-queued-kb", max_queued_kib,
                 "KiB of messages queued for one peer before it is closed for not taking them (0: no cap)")
      ->capture_default_str();
  app.add_option("--busy-cpu", options.load.busy_cpu,
                 "share of a core the loop may need (CPU time plus waits for a core shared with other processes) "
                 "before new parties are refused as relay busy")
      ->check(CLI::Range(0.05, 1.0))
      ->capture_default_str();
  app.add_option("--busy-pass-ms", options.load.busy_pass_ms,
                 "longest pass over the socket (loop lag) before new parties are refused")
      ->check(CLI::Range(1.0, 10000.0))
      ->capture_default_str();
  app.add_option("--room-cost", options.load.room_cost_prior,
                 "share of a core one party is assumed to cost until the relay has measured it (0: no limit "
                 "until then); new parties are taken while all of them fit within --busy-cpu")
      ->check(CLI::Range(0.0, 1.0))
      ->capture_default_str();
  app.add_option("--busy-packet-rate", options.load.busy_packet_rate,
                 "packets received per second before new parties are refused (0: no limit)")
      ->capture_default_str();
  app.add_option("--batch-us", options.batch_us,
                 "under load, microseconds between passes over the socket (batches packets; 0: none)")
      ->check(CLI::Range(0, 5000))
      ->capture_default_str();
  app.add_option("--app-id", options.core.app_id, "application id clients must present")->capture_default_str();
  app.add_option("--log-level", log_level, "trace|debug|info|warn|error")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error"}))
      ->capture_default_str();
  app.add_option("--stats-interval", stats_interval, "seconds between counter lines in the log; 0 for none")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--directory", directory,
                 "Redis HOST:PORT of the room directory shared with other relays (none: this relay alone)");
  app.add_option("--advertise", advertise,
                 "HOST:PORT clients use to reach this relay, stored in the directory (default: bind and port)");
  app.add_option("--directory-password-file", directory_password_file,
                 "file whose first line is the directory's Redis password (default: the environment variable "
                 "QUILLBOX_DIRECTORY_PASSWORD, or none)");
  app.add_option("--directory-ttl-ms", directory_ttl_ms,
                 "lifetime of a room's directory entry unless refreshed; a dead relay's codes free up after it")
      ->check(CLI::Range(300, 3600000))
      ->capture_default_str();
  // On a bad flag or --help this macro returns from main with CLI11's exit code, so the code below
  // sees only values that passed the checks above.
  CLI11_PARSE(app, argc, argv);
  // Must follow the parse, or the flags would have no effect: 256 given for the socket buffer
  // becomes 262144 bytes. A queue limit of 0 stays 0 and keeps its meaning of no cap.
  options.socket_buffer_bytes = socket_buffer_kib * 1024;
  options.max_queued_bytes = max_queued_kib * 1024;

  // Logs go to stderr so that stdout carries nothing but the line scripts read.
  auto logger = spdlog::stderr_color_mt("relay");
  spdlog::set_default_logger(logger);
  // from_str turns logging off for a name it does not know; the IsMember check on the flag
  // prevents that.
  spdlog::set_level(spdlog::level::from_str(log_level));

  // Zero initialisation leaves sa_flags empty, so SA_RESTART is not set and an interrupted wait
  // can return early and let the loop notice the flag.
  struct sigaction action {};
  action.sa_handler = request_stop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A write to a stream socket or pipe whose other end has closed then fails with EPIPE instead of
  // ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  qb::relay::RelayServer server(options);
  std::string error;
  // The server starts before the directory is configured because the default advertised address
  // needs server.port(), which with --port 0 is known only after the socket is bound.
  if (!server.start(error)) {
    spdlog::error("{}", error);
    return 1;
  }
  // Stays null without --directory, and the server is then never given a directory. It is declared
  // after server, so a plain scope exit destroys it first.
  std::unique_ptr<qb::relay::RedisDirectory> room_directory;
  if (!directory.empty()) {
    qb::relay::RedisDirectoryOptions d;
    if (!qb::relay::split_host_port(directory, d.host, d.port)) {
      spdlog::error("--directory must be HOST:PORT, not '{}'", directory);
      return 1;
    }
    if (advertise.empty()) {
      // The wildcard address means every local interface and names no host a client on another
      // machine could reach, so no default can be built from it.
      if (options.bind == "0.0.0.0") {
        spdlog::error("--advertise is needed with --bind 0.0.0.0: other relays send clients to that address");
        return 1;
      }
      advertise = options.bind + ":" + std::to_string(server.port());
    }
    // A default built from bind and port goes through the same parser as a given value, which also
    // fills self_host and self_port.
    if (!qb::relay::split_host_port(advertise, d.self_host, d.self_port)) {
      spdlog::error("--advertise must be HOST:PORT, not '{}'", advertise);
      return 1;
    }
    d.ttl_ms = directory_ttl_ms;
    if (!qb::relay::read_directory_password(directory_password_file, d.password, error)) {
      spdlog::error("{}", error);
      return 1;
    }
    room_directory = std::make_unique<qb::relay::RedisDirectory>(d);
    if (!room_directory->start(error)) {
      spdlog::error("{}", error);
      return 1;
    }
    // The server keeps using this raw pointer, so the directory has to live until server.stop()
    // has run. Every early return lies above this call.
    server.set_directory(room_directory.get(), d.self_host, d.self_port);
    spdlog::info("room directory at {} (this relay is {}, entries live {} ms)", directory, advertise,
                 directory_ttl_ms);
  }
  // One machine-readable line on stdout, so scripts and tests started with --port 0 learn the port.
  std::printf("listening %s:%u\n", options.bind.c_str(), static_cast<unsigned>(server.port()));
  // stdout is fully buffered when it is a pipe, so without the flush a waiting script would see
  // the line only at exit.
  std::fflush(stdout);
  spdlog::info("listening on {}:{} (max peers {}, peer timeout {} ms, socket buffer {} KiB)", options.bind,
               server.port(), options.max_peers, options.peer_timeout_ms, server.socket_buffer_bytes() / 1024);

  // The first deadline is already due, but a line appears only once packets have been received.
  // Deadlines advance from the previous deadline, not from the current time, so with 60 they fall
  // at 0, 60 and 120 seconds without drift; after a long stall, successive passes catch up one
  // deadline each.
  auto next_stats = std::chrono::steady_clock::now();
  while (!g_stop_requested) {
    // The stop flag is tested only between calls, so shutdown waits for the current pass to
    // return.
    server.service(5);
    if (stats_interval > 0 && std::chrono::steady_clock::now() >= next_stats) {
      if (server.core().stats().packets_received > 0) log_stats(server);
      next_stats += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(stats_interval));
    }
  }
  spdlog::info("stopping: disconnecting {} peers", server.connected_peers());
  server.stop();
  // This last line is written after stop(), so it includes whatever the shutdown itself counted,
  // and it appears even with --stats-interval 0 or no traffic.
  log_stats(server);
  room_directory.reset();  // after stop(): the rooms' names are released first
  return 0;
}
