#pragma once
// What the HTTPS listener accepts: TLS 1.2 and 1.3 only, forward-secret AEAD cipher suites only
// (ECDHE with AES-GCM or ChaCha20-Poly1305), in the server's order, no renegotiation and no
// compression. An older client gets a protocol-version alert, not an internal error.

#include <openssl/ssl.h>

// The TLS 1.2 suites, the server's preference first.
inline const char kTls12Ciphers[] =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";
inline const char kTls13Ciphersuites[] =
    "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256";

// False when the library refuses a setting (the listener must then not start).
bool ApplyTlsPolicy(SSL_CTX* ctx);
