// The HTTPS listener's protocol versions and cipher suites, seen by a bare TLS client.

#include "server_fixture.h"
#include "tls_handshake.h"


class TlsTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    const auto [cert, key] = MakeCertificate();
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
