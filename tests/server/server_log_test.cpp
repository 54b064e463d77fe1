// The server binary's own log under a flood of long paths: each line short, the files rotated,
// the disk it takes capped.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "loopback_tools.h"
#include "server_fixture.h"

TEST(ServerLog, AFloodOfLongPathsIsCutRotatedAndCapped) {
  TTempDir dir;
  const std::string log = (dir.fPath / "server.log").string();
  const int port = FreePort();
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string p = std::to_string(port), data = (dir.fPath / "data").string();
    execl(TARV_SERVER_EXE, TARV_SERVER_EXE, "--data-dir", data.c_str(), "--http-port", p.c_str(),
          "--http-scheme", "--pbkdf2-iterations", "1000", "--log-file", log.c_str(),
          "--log-max-mb", "0.02", "--log-keep", "2", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 400 && !Accepts(port); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_TRUE(Accepts(port));
  httplib::Client cli("127.0.0.1", port);
  const std::string path = "/tarv/" + std::string(8000, 'x') + ".txt";
  int answered = 0;
  for (int i = 0; i < 300; ++i) {
    auto res = cli.Get(path.c_str());
    answered += res && res->status == 404;
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(answered, 300);
  // 300 lines of the path would be 2.4 MB; three files of at most 20 KB hold what is kept.
  const size_t cap = static_cast<size_t>(0.02 * (1 << 20));
  for (const std::string& name : {log, log + ".1", log + ".2"}) {
    ASSERT_TRUE(std::filesystem::exists(name)) << name;
    EXPECT_LE(std::filesystem::file_size(name), cap) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(log + ".3"));
  std::ifstream in(log + ".1");
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    EXPECT_LT(line.size(), 400u);
  }
  EXPECT_GT(lines, 20);
}
