// The quillbox program as a user runs it: exit statuses and messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; run() reads it to copy the test's own environment.
extern char** environ;

namespace {

// Status stays -1 when the pipe could not be made or the child did not exit by itself, so it can't
// match a status a test expects.
struct Outcome {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// A UDP port nobody uses now, so parallel runs never share an embedded relay.
int free_udp_port() {
  // The port in the zeroed address is 0, which asks the kernel to pick a free one at bind.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  // Reads back the port the kernel chose; it comes in network byte order, hence ntohs below.
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  // The socket has to be closed before the program starts, or its relay could not bind the same
  // port.
  close(fd);
  return ntohs(a.sin_port);
}

// Runs quillbox with the test environment changed by `env` (an empty value removes the variable).
Outcome run(std::vector<std::string> args, const std::map<std::string, std::string>& env = {}) {
  // Changes go into this copy, so the test process keeps its own environment and later runs start
  // from it afresh.
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    // Only the first '=' separates: "A=b=c" gives the name "A" and the value "b=c".
    const size_t eq = kv.find('=');
    if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  // One folder per test name: tests don't see each other's configuration, while several runs
  // inside one test share it.
  const auto home = std::filesystem::path(::testing::TempDir()) /
                    ("qb-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  vars["XDG_CONFIG_HOME"] = (home / "config").string();
  // Applied after XDG_CONFIG_HOME is set, so a test may override that too.
  for (const auto& [k, v] : env) {
    if (v.empty()) {
      vars.erase(k);
    } else {
      vars[k] = v;
    }
  }
  std::vector<std::string> env_text;
  for (const auto& [k, v] : vars) env_text.push_back(k + "=" + v);
  // execve does not search PATH, so argv[0] is also the path of the file to run.
  args.insert(args.begin(), QB_QUILLBOX_BINARY);
  // A test that passes its own --relay keeps it, as the "nowhere" case needs.
  if (std::find(args.begin(), args.end(), "--relay") == args.end()) {
    args.push_back("--relay");
    args.push_back("127.0.0.1:" + std::to_string(free_udp_port()));
  }

  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    // Both streams share one pipe, so messages are found whichever stream they were printed to.
    dup2(pipe_fds[1], STDOUT_FILENO);
    dup2(pipe_fds[1], STDERR_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    // The pointers refer into args and env_text, which must stay unchanged until execve; both
    // arrays end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    // Reached only if execve fails. _exit leaves without running the test program's exit handlers
    // or flushing its copied buffers, and no test expects 127.
    _exit(127);
  }
  // While the parent holds a write end, read would never report the end of the output and the loop
  // below would hang.
  close(pipe_fds[1]);
  Outcome out;
  char buffer[4096];
  // Output is drained before waitpid: a child that filled the pipe would block on writing while
  // the parent waited for it to exit.
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) out.output.append(buffer, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal has no exit status and is reported as -1.
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

TEST(Quillbox, AnUnknownSceneIsRefusedWithTheListOfScenes) {
  const Outcome o = run({"--headless", "--scene", "99"});
  EXPECT_EQ(o.status, 2) << o.output;
  EXPECT_NE(o.output.find("there is no scene 99; the scenes are 0 (Hub), "), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("90 (Test scene)"), std::string::npos) << o.output;
}

TEST(Quillbox, WithoutADisplayItSaysSoAndSuggestsHeadless) {
  // Removing both display variables is not enough: naming the x11 driver keeps SDL from falling
  // back to one that needs no display.
  const Outcome o = run({"--scene", "90"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}});
  EXPECT_EQ(o.status, 3) << o.output;
  EXPECT_NE(o.output.find("no display to open a window on"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("--headless"), std::string::npos) << o.output;
}

TEST(Quillbox, WithoutFontsItNamesThePackageToInstall) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "qb-cli-nofonts";
  std::filesystem::create_directories(dir);
  const auto conf = dir / "fonts.conf";
  // The only font directory listed holds no fonts, so whatever is installed on the machine stays
  // out of reach. The temporary stream closes at the end of the statement, so the file is complete
  // before the run.
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir.string()
                      << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>\n";
  const Outcome o = run({"--headless", "--scene", "90", "--frames", "1"}, {{"FONTCONFIG_FILE", conf.string()}});
  EXPECT_EQ(o.status, 4) << o.output;
  EXPECT_NE(o.output.find("fonts-dejavu-core"), std::string::npos) << o.output;
}

TEST(Quillbox, AFailingScriptLineEndsTheRunWithStatusOne) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "qb-cli-script";
  std::filesystem::create_directories(dir);
  const auto script = (dir / "fails.qbs").string();
  // One click makes the counter 1, so expecting 9 fails on the script's second line, before quit
  // is reached.
  std::ofstream(script) << "click CountButton\nexpect-text Counter \"Clicks: 9\" 0.2\nquit\n";
  const Outcome o = run({"--headless", "--scene", "90", "--script", script});
  EXPECT_EQ(o.status, 1) << o.output;
  // The message must give the script's path, the line number, the line as written and the text
  // actually found.
  EXPECT_NE(o.output.find(script + ":2: `expect-text Counter \"Clicks: 9\" 0.2`: the text is \"Clicks: 1\""),
            std::string::npos)
      << o.output;
}

TEST(Quillbox, HeadlessFramesEndInAScreenshot) {
  const auto png = (std::filesystem::path(::testing::TempDir()) / "qb-cli-shot.png").string();
  // A picture left by an earlier run would otherwise let the test pass.
  std::filesystem::remove(png);
  const Outcome o = run({"--headless", "--scene", "90", "--frames", "3", "--screenshot", png});
  EXPECT_EQ(o.status, 0) << o.output;
  std::ifstream in(png, std::ios::binary);
  // Stays all zeros if the file is missing or empty, so the comparison below fails.
  char magic[8] = {};
  in.read(magic, 8);
  // A PNG file starts with the byte 0x89 and then the letters "PNG", hence the offset of 1.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// Drawing one frame in five skips the last of three frames; the screenshot still shows the state
// it is taken of, the same picture as when every frame is drawn.
TEST(Quillbox, ASkippedFrameIsDrawnForItsScreenshot) {
  const auto dir = std::filesystem::path(::testing::TempDir());
  const auto every = (dir / "qb-cli-every.png").string();
  const auto sparse = (dir / "qb-cli-sparse.png").string();
  ASSERT_EQ(run({"--headless", "--scene", "90", "--frames", "3", "--screenshot", every}).status, 0);
  const Outcome o = run({"--headless", "--scene", "90", "--frames", "3", "--draw-every", "5", "--screenshot", sparse});
  ASSERT_EQ(o.status, 0) << o.output;
  // A file that cannot be opened reads as an empty string.
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Without this check two missing files would compare as equal.
  EXPECT_FALSE(bytes(sparse).empty());
  // Compared inside EXPECT_TRUE, so a mismatch does not print two whole PNG files.
  EXPECT_TRUE(bytes(sparse) == bytes(every)) << "the screenshot is not the frame it was taken of";
  EXPECT_EQ(run({"--headless", "--draw-every", "0"}).status, 2);
}

TEST(Quillbox, BadCommandLinesAreUsageErrors) {
  EXPECT_EQ(run({"--headless", "--relay", "nowhere"}).status, 2);
  EXPECT_EQ(run({"--headless", "--frames", "-4"}).status, 2);
  EXPECT_EQ(run({"--headless", "--log-level", "chatty"}).status, 2);
  // The space is what makes this name unacceptable; its 8 characters are within the length limit.
  const Outcome profile = run({"--headless", "--frames", "1", "--profile", "bad name"});
  EXPECT_EQ(profile.status, 2) << profile.output;
  EXPECT_NE(profile.output.find("--profile wants a name of 1 to 32 letters"), std::string::npos) << profile.output;
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--script"), std::string::npos);
}

TEST(Quillbox, JoinRefusesCodesThatCannotBePartyCodes) {
  // `says` is the part of the message that must appear; the code under test is the last of `args`,
  // which the failure text prints.
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // "ABC" and "ABCDEFG" have the wrong length. "AB CD1" and "ABCD-1" have six characters, so only
  // a check of each character refuses them. "ABCD12" is well formed and fails because of scene 0.
  const std::vector<Case> cases = {
      {{"--scene", "10", "--join", "ABC"},
       "--join wants a party code of six letters A-Z and digits, not 'ABC'"},
      {{"--scene", "10", "--join", "ABCDEFG"}, "not 'ABCDEFG'"},
      {{"--scene", "10", "--join", "AB CD1"}, "not 'AB CD1'"},
      {{"--scene", "10", "--join", "ABCD-1"}, "not 'ABCD-1'"},
      {{"--scene", "0", "--join", "ABCD12"}, "--join needs a game scene"},
  };
  for (const Case& c : cases) {
    // The single frame bounds the run, so a code accepted by mistake shows as a wrong status and
    // not as a hang.
    std::vector<std::string> args = {"--headless", "--frames", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 2) << c.args.back() << ": " << o.output;
    EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
  }
}

}  // namespace
