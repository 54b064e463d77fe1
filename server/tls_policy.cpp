/*
 * Puts the protocol range and cipher lists on an OpenSSL context, stopping at the first refused
 * call, so false can leave it partly configured.
 */
#include "server/tls_policy.h"

bool ApplyTlsPolicy(SSL_CTX* ctx) {
  if (!ctx) return false;
  SSL_CTX_set_options(ctx, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_RENEGOTIATION |
                               SSL_OP_NO_COMPRESSION);
  return SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) == 1 &&
         SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION) == 1 &&
         SSL_CTX_set_cipher_list(ctx, kTls12Ciphers) == 1 &&
         SSL_CTX_set_ciphersuites(ctx, kTls13Ciphersuites) == 1;
}
