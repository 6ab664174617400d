// SHA-256 (FIPS 180-2): the digest that turns a 20-byte key block into an AES key and IV.
#pragma once

#include <cstddef>
#include <cstdint>

// Compression function over whole 64-byte blocks of `blocks` (byteCount / 64 of them).
using Sha256BlockFunction = void (*)(uint32_t* chaining, const void* blocks, size_t byteCount);

struct Sha256Context {
  uint32_t chaining[8];
  uint32_t countLow;   // message length in bits, low half
  uint32_t countHigh;  // high half
  uint8_t buffer[64];
  uint32_t fill;  // bytes waiting in buffer
  Sha256BlockFunction block;
};

void sha256_block(uint32_t* chaining, const void* blocks, size_t byteCount);

void Sha256Init(Sha256Context* ctx);
void Sha256Setup(Sha256Context* ctx, Sha256BlockFunction block);
void Sha256Update(Sha256Context* ctx, const void* bytes, size_t count);
// Writes the 32-byte digest and wipes the context.
void Sha256Final(uint8_t* digest, Sha256Context* ctx);
// One-shot digest. Without a digest buffer the result goes to a per-thread buffer whose
// address is returned (valid until the thread's next such call).
uint8_t* Sha256Digest(const void* bytes, size_t count, uint8_t* digest);
