// The secret-field ciphers and digest against OpenSSL, on the sizes the dialog handles (a few
// bytes to a few kilobytes).
#include <benchmark/benchmark.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <vector>

#include "secret/aes.h"
#include "secret/des.h"
#include "secret/sha256.h"

namespace {

// Times the project's SHA-256, AES-256-CBC and DES routines beside OpenSSL's on equal buffer
// sizes. The buffers come from a fixed formula, so every run starts from the same data: byte i is
// i * 31 + 7 cut to eight bits, which gives 7, 38, 69 and, at i = 9, 286 - 256 = 30. The ciphers
// work in place, so an iteration encrypts what the one before it left behind.
std::vector<uint8_t> bytes(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 31 + 7);
  return b;
}

void BM_Sha256(benchmark::State& state) {
  auto in = bytes(size_t(state.range(0)));
  uint8_t out[32];
  for (auto _ : state) benchmark::DoNotOptimize(Sha256Digest(in.data(), in.size(), out));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Sha256_OpenSSL(benchmark::State& state) {
  auto in = bytes(size_t(state.range(0)));
  uint8_t out[32];
  for (auto _ : state) benchmark::DoNotOptimize(SHA256(in.data(), in.size(), out));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_AesCbc256(benchmark::State& state) {
  auto key = bytes(32), iv = bytes(16), buf = bytes(size_t(state.range(0)));
  AesKeySchedule ks;
  // The key schedule is built once, outside the timed loop.
  AesSetKey(&ks, key.data(), 32);
  for (auto _ : state) {
    // A fresh copy starts each iteration from the same IV, whatever the call writes through the
    // pointer.
    auto v = iv;
    AesCbcEncryptBlocks(&ks, buf.data(), buf.data(), buf.size(), v.data(), AesEncryptBlock);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_AesCbc256_OpenSSL(benchmark::State& state) {
  auto key = bytes(32), iv = bytes(16), buf = bytes(size_t(state.range(0)));
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0;
  for (auto _ : state) {
    // Repeated in each iteration to restart the chain from iv; passing the key too puts key set-up
    // inside the timed part.
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
    // The sizes are whole blocks (2064 = 129 * 16), so no padding or final call is needed.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, buf.data(), &n, buf.data(), int(buf.size()));
    benchmark::ClobberMemory();
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// The whole DES form: key schedule and 72 bytes, as one stored value costs.
void BM_DesValue(benchmark::State& state) {
  auto key = bytes(8), buf = bytes(72);
  const uint8_t order[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  for (auto _ : state) {
    DesKeyState st;
    KeyDecode(&st, key.data(), order);
    DesKeySchedule ks;
    MakeKey(&st, 1, &ks);
    // Nine blocks of eight bytes, each encrypted in its own call.
    for (size_t off = 0; off < 72; off += 8) DesMain(&ks, buf.data() + off);
    benchmark::ClobberMemory();
  }
}

void BM_DesValue_OpenSSL(benchmark::State& state) {
  DES_cblock key = {1, 2, 3, 4, 5, 6, 7, 8};
  auto buf = bytes(72);
  for (auto _ : state) {
    DES_key_schedule ks;
    // The unchecked form skips the parity test, which this key would not pass: the byte 3 has two
    // bits set, and DES expects an odd number.
    DES_set_key_unchecked(&key, &ks);
    for (size_t off = 0; off < 72; off += 8) {
      auto* b = reinterpret_cast<DES_cblock*>(buf.data() + off);
      DES_ecb_encrypt(b, b, &ks, DES_ENCRYPT);
    }
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_Sha256)->Arg(10)->Arg(2048);
BENCHMARK(BM_Sha256_OpenSSL)->Arg(10)->Arg(2048);
BENCHMARK(BM_AesCbc256)->Arg(16)->Arg(2064);
BENCHMARK(BM_AesCbc256_OpenSSL)->Arg(16)->Arg(2064);
BENCHMARK(BM_DesValue);
BENCHMARK(BM_DesValue_OpenSSL);
BENCHMARK_MAIN();
