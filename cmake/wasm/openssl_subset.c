/* openssl_subset.c: the few OpenSSL entry points the core and curve25519.c call
 * beyond the files the wasm build compiles, written over OpenSSL's own
 * functions (SHA512_*, ossl_ed25519_verify) instead of its provider machinery,
 * which needs threads and much more code.
 *
 * Ed25519 verification is what OpenSSL's EdDSA signature provider does with a
 * raw public key: any 32 bytes are taken as the key, a signature must have 64
 * bytes, and ossl_ed25519_verify decides. So the wasm build accepts and rejects
 * exactly the signatures the native build does. */
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/sha.h>
#include <string.h>

#include "crypto/ecx.h"

#define ED25519_KEY_BYTES 32
#define ED25519_SIGNATURE_BYTES 64

struct evp_pkey_st {
  unsigned char public_key[ED25519_KEY_BYTES];
};

/* One context serves both uses: the key of a verification (EVP_DigestVerify*) and
 * the SHA-512 state curve25519.c hashes with (EVP_Digest*). */
struct evp_md_ctx_st {
  const EVP_PKEY* key;
  SHA512_CTX sha512;
};

/* SHA-512 is the only digest curve25519.c fetches. */
struct evp_md_st {
  int unused;
};
static EVP_MD sha512_method;

EVP_PKEY* EVP_PKEY_new_raw_public_key(int type, ENGINE* engine, const unsigned char* key,
                                      size_t length) {
  (void)engine;
  if (type != EVP_PKEY_ED25519 || key == NULL || length != ED25519_KEY_BYTES) return NULL;
  EVP_PKEY* pkey = OPENSSL_zalloc(sizeof *pkey);
  if (pkey != NULL) memcpy(pkey->public_key, key, ED25519_KEY_BYTES);
  return pkey;
}

void EVP_PKEY_free(EVP_PKEY* pkey) { OPENSSL_free(pkey); }

EVP_MD_CTX* EVP_MD_CTX_new(void) { return OPENSSL_zalloc(sizeof(EVP_MD_CTX)); }

void EVP_MD_CTX_free(EVP_MD_CTX* ctx) { OPENSSL_clear_free(ctx, sizeof(EVP_MD_CTX)); }

int EVP_DigestVerifyInit(EVP_MD_CTX* ctx, EVP_PKEY_CTX** pctx, const EVP_MD* type, ENGINE* engine,
                         EVP_PKEY* pkey) {
  (void)engine;
  if (pctx != NULL || type != NULL || pkey == NULL) return 0; /* Ed25519 names no digest */
  ctx->key = pkey;
  return 1;
}

int EVP_DigestVerify(EVP_MD_CTX* ctx, const unsigned char* signature, size_t signature_length,
                     const unsigned char* message, size_t message_length) {
  if (ctx->key == NULL || signature_length != ED25519_SIGNATURE_BYTES) return 0;
  return ossl_ed25519_verify(message, message_length, signature, ctx->key->public_key, NULL, NULL);
}

EVP_MD* EVP_MD_fetch(OSSL_LIB_CTX* libctx, const char* algorithm, const char* properties) {
  (void)libctx;
  (void)properties;
  return strcmp(algorithm, SN_sha512) == 0 ? &sha512_method : NULL;
}

void EVP_MD_free(EVP_MD* md) { (void)md; }

int EVP_DigestInit_ex(EVP_MD_CTX* ctx, const EVP_MD* type, ENGINE* engine) {
  (void)engine;
  return type == &sha512_method && SHA512_Init(&ctx->sha512);
}

int EVP_DigestUpdate(EVP_MD_CTX* ctx, const void* data, size_t length) {
  return SHA512_Update(&ctx->sha512, data, length);
}

int EVP_DigestFinal_ex(EVP_MD_CTX* ctx, unsigned char* digest, unsigned int* length) {
  if (length != NULL) *length = SHA512_DIGEST_LENGTH;
  return SHA512_Final(digest, &ctx->sha512);
}

int EVP_Digest(const void* data, size_t count, unsigned char* digest, unsigned int* length,
               const EVP_MD* type, ENGINE* engine) {
  EVP_MD_CTX ctx;
  const int done = EVP_DigestInit_ex(&ctx, type, engine) && EVP_DigestUpdate(&ctx, data, count) &&
                   EVP_DigestFinal_ex(&ctx, digest, length);
  OPENSSL_cleanse(&ctx, sizeof ctx);
  return done;
}

/* The error queue: OpenSSL's error reporting needs its thread-local state; the
 * core only ever clears the queue, so nothing is recorded. */
void ERR_new(void) {}
void ERR_set_debug(const char* file, int line, const char* function) {
  (void)file;
  (void)line;
  (void)function;
}
void ERR_set_error(int library, int reason, const char* format, ...) {
  (void)library;
  (void)reason;
  (void)format;
}
void ERR_clear_error(void) {}

/* Without a secure heap OpenSSL's secure allocations are ordinary ones. */
void* CRYPTO_secure_zalloc(size_t size, const char* file, int line) {
  return CRYPTO_zalloc(size, file, line);
}
void CRYPTO_secure_clear_free(void* pointer, size_t size, const char* file, int line) {
  CRYPTO_clear_free(pointer, size, file, line);
}
