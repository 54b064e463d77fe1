// Slow clients and crowds from one address cannot starve the others.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "server/connection_guard.h"
#include "server_fixture.h"

namespace {

// A connection to the loopback port from the given local address (127.0.0.x).
int Connect(int port, const char* from) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from, &local.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// True when the server has ended the connection (end of stream or reset).
bool Ended(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  char c;
  return recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}

// How many of the sockets the server has ended, once `want` have or 5 s have passed: the guard
// sweeps a few times a second, so the count is waited for, not slept on.
int EndedWithin(const std::vector<int>& fds, int want) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    int ended = 0;
    for (int fd : fds) ended += Ended(fd) ? 1 : 0;
    if (ended >= want || std::chrono::steady_clock::now() > deadline) return ended;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

class SlowClientTest : public ServerTest {
 protected:
  // A front of four workers with a one-second head deadline and a cap of four per address.
  void Restart(double headTimeout, int cap) {
    TFrontConfig front;
    front.fThreads = 4;
    front.fHeadTimeoutSeconds = headTimeout;
    front.fMaxConnectionsPerAddress = cap;
    RestartFront(front);
  }
};

TEST_F(SlowClientTest, TricklingHeadsMeetADeadlineForTheWholeHead) {
  Restart(1.0, 0);
  // Four connections, one per worker, each sending a header byte every 200 ms for 6 s.
  std::vector<int> slow;
  for (int i = 0; i < 4; ++i) slow.push_back(Connect(fPort, "127.0.0.1"));
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    const std::string head = "GET /tarv/login.txt HTTP/1.1\r\nHost: x\r\nX-Pad: ";
    for (size_t k = 0; k < 30 && !stop; ++k) {
      for (int fd : slow) send(fd, head.data() + std::min(k, head.size() - 1), 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // An honest request waits at most for the deadline, not for as long as the trickle lasts.
  const auto t0 = std::chrono::steady_clock::now();
  httplib::Client cli("127.0.0.1", fPort);
  cli.set_read_timeout(5, 0);
  auto res = cli.Get("/");
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
  EXPECT_LT(waited, 3.0);
  EXPECT_EQ(EndedWithin(slow, 4), 4);
  stop = true;
  trickle.join();
  for (int fd : slow) close(fd);
}

TEST_F(SlowClientTest, OneAddressHoldsNoMoreThanItsShareOfConnections) {
  Restart(0, 4);
  std::vector<int> crowd;
  for (int i = 0; i < 8; ++i) {
    const int fd = Connect(fPort, "127.0.0.2");
    ASSERT_GE(fd, 0);
    crowd.push_back(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(EndedWithin(crowd, 4), 4);
  // The first four stay, and another address is served beside them.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Ended(crowd[i])) << i;
  for (int fd : crowd) close(fd);
  auto res = httplib::Client("127.0.0.1", fPort).Get("/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}
