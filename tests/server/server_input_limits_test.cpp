// What a client sends is bounded before the server buffers it, with no proxy in front: an
// endless request line, header line or head, and a body after a GET, end the connection with a
// refusal; requests sent back to back on one connection are all answered. Over TLS as well.

#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "server_fixture.h"

namespace {

class TRawConnection {
 public:
  explicit TRawConnection(int port) {
    fFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fConnected = connect(fFd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  }
  ~TRawConnection() { close(fFd); }
  bool Connected() const { return fConnected; }
  int Fd() const { return fFd; }
  // Sends what the peer takes; false once it stops taking (closed or reset).
  bool Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }
  // Everything received until the peer closes or `ms` pass; `closed` says which.
  std::string ReadFor(int ms, bool& closed) {
    std::string out;
    closed = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            until - std::chrono::steady_clock::now())
                            .count();
      pollfd p{fFd, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return out;
      char buf[4096];
      const ssize_t n = recv(fFd, buf, sizeof(buf), 0);
      if (n <= 0) {
        closed = true;
        return out;
      }
      out.append(buf, static_cast<size_t>(n));
    }
  }

 private:
  int fFd = -1;
  bool fConnected = false;
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

class InputLimitsTest : public ServerTest {};

TEST_F(InputLimitsTest, EndlessLinesAndHeadsAreRefusedBeforeTheyAreBuffered) {
  std::string manyHeaders = "GET / HTTP/1.1\r\nHost: localhost\r\n";
  for (int i = 0; i < 400; ++i) {
    manyHeaders += "X-Filler-" + std::to_string(i) + ": " + std::string(100, 'h') + "\r\n";
  }
  const struct {
    const char* what;
    std::string head;
  } cases[] = {
      {"request line", "GET /tarv/" + std::string(200 * 1024, 'a')},
      {"header line", "GET / HTTP/1.1\r\nX-Long: " + std::string(200 * 1024, 'b')},
      {"head", manyHeaders},
  };
  for (const auto& c : cases) {
    TRawConnection conn(fPort);
    ASSERT_TRUE(conn.Connected());
    conn.Send(c.head);  // the server stops taking it part way
    bool closed = false;
    const std::string answer = conn.ReadFor(3000, closed);
    // 431, or the library's own 400 for a header line it gave up on.
    EXPECT_TRUE(answer.rfind("HTTP/1.1 431", 0) == 0 || answer.rfind("HTTP/1.1 400", 0) == 0)
        << c.what << ": " << answer.substr(0, 80);
    EXPECT_TRUE(closed) << c.what;
  }
}

TEST_F(InputLimitsTest, ABodyAfterAGetIsNotReadOnAsTheNextRequest) {
  TRawConnection conn(fPort);
  ASSERT_TRUE(conn.Connected());
  conn.Send("GET / HTTP/1.1\r\nHost: localhost\r\nContent-Length: 300000000\r\n\r\n");
  // A megabyte of the announced 300: the connection ends long before the rest.
  for (int i = 0; i < 64 && conn.Send(std::string(16 * 1024, 'c')); ++i) {
  }
  bool closed = false;
  const std::string answer = conn.ReadFor(3000, closed);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 80);
  EXPECT_TRUE(closed);
}

TEST_F(InputLimitsTest, PipelinedRequestsAreAllAnswered) {
  TRawConnection conn(fPort);
  ASSERT_TRUE(conn.Connected());
  const std::string one = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
  const std::string ranking = "GET /tarv/getranking.txt?r=none HTTP/1.1\r\nHost: localhost\r\n\r\n";
  ASSERT_TRUE(conn.Send(one + ranking + one));  // one write, three requests
  bool closed = false;
  std::string answers;
  for (int i = 0; i < 30 && Count(answers, "HTTP/1.1 200") < 3 && !closed; ++i) {
    answers += conn.ReadFor(100, closed);
  }
  EXPECT_EQ(Count(answers, "HTTP/1.1 200"), 3u) << answers;
}

TEST_F(InputLimitsTest, OverTlsTheSameLimitsHoldAndPipelinedRequestsAreAnswered) {
  const auto [cert, key] = MakeCertificate();
  const int port = fFront->StartHttps("127.0.0.1", 0, cert, key);
  ASSERT_GT(port, 0);
  // Sends `bytes` over a fresh TLS connection (as far as the server takes them) and returns what
  // comes back within two seconds.
  auto exchange = [port](const std::string& bytes) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    TRawConnection conn(port);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, conn.Fd());
    std::string answer;
    if (SSL_connect(ssl) == 1) {
      for (size_t at = 0; at < bytes.size();) {
        const int n = SSL_write(ssl, bytes.data() + at,
                                static_cast<int>(std::min<size_t>(16384, bytes.size() - at)));
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      char buf[4096];
      while (std::chrono::steady_clock::now() < until) {
        pollfd p{conn.Fd(), POLLIN, 0};
        if (SSL_pending(ssl) == 0 && poll(&p, 1, 100) <= 0) continue;
        const int n = SSL_read(ssl, buf, sizeof(buf));
        if (n <= 0) break;
        answer.append(buf, static_cast<size_t>(n));
      }
    }
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    return answer;
  };
  const std::string refused = exchange("GET /tarv/" + std::string(100 * 1024, 'a'));
  EXPECT_EQ(refused.rfind("HTTP/1.1 431", 0), 0u) << refused.substr(0, 80);
  const std::string one = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";
  EXPECT_EQ(Count(exchange(one + one), "HTTP/1.1 200"), 2u);
}
