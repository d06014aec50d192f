// Score it's committed play scripts through the real program: single player on its own, and an
// online match between two quillbox processes on one quillbox-relay over loopback.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kProcessTimeout = std::chrono::minutes(5);  // a hung run fails instead of blocking CTest

// A UDP port nobody uses now, so parallel runs never share a relay.
int free_udp_port() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// A fresh working folder per test: the party code file, screenshots, logs and settings go there.
fs::path work_dir() {
  const auto dir = fs::path(::testing::TempDir()) /
                   ("qb-score-it-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Starts `args` in `dir` with the headless drivers, settings under `dir`, output into `log`.
pid_t spawn(std::vector<std::string> args, const fs::path& dir, const fs::path& log) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    if (const size_t eq = kv.find('='); eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  vars["XDG_CONFIG_HOME"] = (dir / "config").string();
  vars["SDL_AUDIODRIVER"] = "dummy";
  vars["SDL_RENDER_DRIVER"] = "software";
  vars["SDL_VIDEODRIVER"] = "dummy";
  std::vector<std::string> env_text;
  for (const auto& [k, v] : vars) env_text.push_back(k + "=" + v);

  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    FILE* out = std::fopen(log.c_str(), "w");
    if (!out) _exit(126);
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(out), STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// The exit status of `pid`, or -1 when it had to be killed after the timeout (or died of a signal).
int wait_for(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> play(const std::string& profile, const std::string& script, int relay_port) {
  return {QB_QUILLBOX_BINARY, "--headless", "--scene", "9", "--profile", profile, "--log-level", "warn",
          "--relay", "127.0.0.1:" + std::to_string(relay_port), "--script",
          std::string(QB_SCORE_IT_SCRIPTS) + "/" + script};
}

TEST(ScoreItScripts, SinglePlayer) {
  const fs::path dir = work_dir();
  const pid_t p = spawn(play("solo", "single_player.qbs", free_udp_port()), dir, dir / "solo.log");
  EXPECT_EQ(wait_for(p, Clock::now() + kProcessTimeout), 0) << read_file(dir / "solo.log");
  EXPECT_TRUE(fs::exists(dir / "score_it_single_result.png"));
}

TEST(ScoreItScripts, OnlineMatchBetweenTwoProcesses) {
  const fs::path dir = work_dir();
  const int port = free_udp_port();
  const pid_t relay = spawn({QB_RELAY_BINARY, "--bind", "127.0.0.1", "--port", std::to_string(port), "--log-level",
                             "warn"},
                            dir, dir / "relay.log");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // listening before the players look for it
  const pid_t master = spawn(play("master", "online_master.qbs", port), dir, dir / "master.log");
  const pid_t friend_ = spawn(play("friend", "online_friend.qbs", port), dir, dir / "friend.log");
  const auto deadline = Clock::now() + kProcessTimeout;
  const int master_status = wait_for(master, deadline);
  const int friend_status = wait_for(friend_, deadline);
  kill(relay, SIGTERM);
  wait_for(relay, Clock::now() + std::chrono::seconds(5));
  EXPECT_EQ(master_status, 0) << read_file(dir / "master.log");
  EXPECT_EQ(friend_status, 0) << read_file(dir / "friend.log");
  EXPECT_EQ(read_file(dir / "party_code.txt").size(), 6u + 1u) << "six characters and a line end";
  EXPECT_TRUE(fs::exists(dir / "score_it_online_master_result.png"));
  EXPECT_TRUE(fs::exists(dir / "score_it_online_friend_result.png"));
}

}  // namespace
