// The HTTPS listener's protocol versions and cipher suites, seen by a bare TLS client.

#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server_fixture.h"

namespace {

struct THandshake {
  bool fOk = false;
  std::string fVersion, fCipher;
  int fReason = 0;  // the OpenSSL reason of a refusal
};

// One handshake offering the versions [minVersion, maxVersion] and, for TLS 1.2 and older, the
// given suites in this order. No certificate check: only what is negotiated matters here.
THandshake Handshake(int port, int minVersion, int maxVersion, const std::string& ciphers) {
  THandshake h;
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_min_proto_version(ctx, minVersion);
  SSL_CTX_set_max_proto_version(ctx, maxVersion);
  if (!ciphers.empty()) SSL_CTX_set_cipher_list(ctx, ciphers.c_str());
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    SSL_set_tlsext_host_name(ssl, "localhost");
    ERR_clear_error();
    h.fOk = SSL_connect(ssl) == 1;
    if (h.fOk) {
      h.fVersion = SSL_get_version(ssl);
      h.fCipher = SSL_get_cipher_name(ssl);
      SSL_shutdown(ssl);
    } else {
      h.fReason = ERR_GET_REASON(ERR_peek_error());
    }
    SSL_free(ssl);
  }
  close(fd);
  SSL_CTX_free(ctx);
  return h;
}

}  // namespace

class TlsTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    const std::string cert = (fDir.fPath / "cert.pem").string();
    const std::string key = (fDir.fPath / "key.pem").string();
    const std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
        "-addext subjectAltName=DNS:localhost -keyout '" +
        key + "' -out '" + cert + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    fTlsPort = fFront->StartHttps("127.0.0.1", 0, cert, key);
    ASSERT_GT(fTlsPort, 0);
  }
  int fTlsPort = 0;
};

TEST_F(TlsTest, OnlyTls12And13WithForwardSecretAeadSuitesInTheServersOrder) {
  // TLS 1.0 and 1.1 are refused cleanly: a protocol-version alert.
  for (int old : {TLS1_VERSION, TLS1_1_VERSION}) {
    const THandshake h = Handshake(fTlsPort, old, old, "DEFAULT:@SECLEVEL=0");
    EXPECT_FALSE(h.fOk) << h.fVersion;
    EXPECT_EQ(h.fReason, SSL_R_TLSV1_ALERT_PROTOCOL_VERSION) << ERR_reason_error_string(h.fReason);
  }
  // TLS 1.2 suites without forward secrecy or without AEAD find nothing in common.
  for (const char* weak : {"AES128-GCM-SHA256:AES256-SHA", "ECDHE-RSA-AES128-SHA:ECDHE-RSA-AES256-SHA384",
                           "DHE-RSA-AES128-SHA"}) {
    const THandshake h = Handshake(fTlsPort, TLS1_2_VERSION, TLS1_2_VERSION, weak);
    EXPECT_FALSE(h.fOk) << weak << " gave " << h.fCipher;
  }
  // The client's order is not the server's: the server's first choice wins.
  const THandshake h12 = Handshake(fTlsPort, TLS1_2_VERSION, TLS1_2_VERSION,
                                   "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256");
  ASSERT_TRUE(h12.fOk);
  EXPECT_EQ(h12.fVersion, "TLSv1.2");
  EXPECT_EQ(h12.fCipher, "ECDHE-RSA-AES128-GCM-SHA256");
  const THandshake h13 = Handshake(fTlsPort, TLS1_2_VERSION, TLS1_3_VERSION, "");
  ASSERT_TRUE(h13.fOk);
  EXPECT_EQ(h13.fVersion, "TLSv1.3");
}
