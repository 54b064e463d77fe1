#pragma once
// A bare TLS client for the tests of what a listener negotiates.

#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

struct THandshake {
  bool fOk = false;
  std::string fVersion, fCipher;
  int fReason = 0;  // the OpenSSL reason of a refusal
};

// One handshake offering the versions [minVersion, maxVersion] and, for TLS 1.2 and older, the
// given suites in this order. No certificate check: only what is negotiated matters here.
inline THandshake Handshake(int port, int minVersion, int maxVersion, const std::string& ciphers) {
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
