// Single DES (FIPS 46-3) in ECB mode with precomputed combined S-box/permutation tables.
//
// The key schedule is a value the caller owns (on its stack), never shared storage, so two
// dialogs or a worker thread can encrypt at the same time.
#pragma once

#include <cstddef>
#include <cstdint>

// The 64-bit key as 16 four-bit groups, most significant first.
struct DesKeyState {
  uint8_t groups[16];
};

// The 16 round subkeys, each as the eight six-bit groups that meet the eight S-boxes, in the
// order of the chosen direction.
struct DesKeySchedule {
  uint8_t subkeys[16][8];
};

// Splits the 8 key bytes into the key state, byte i taken from key[order[i]]. order must be a
// permutation of 0..7.
void KeyDecode(DesKeyState* state, const uint8_t* key8, const uint8_t* order8);
// PC-1, rotations and PC-2; direction 1 encryption, 0 decryption.
void MakeKey(const DesKeyState* state, int direction, DesKeySchedule* schedule);
// Encrypts or decrypts one 8-byte block in place, as the schedule's direction says.
void DesMain(const DesKeySchedule* schedule, uint8_t* block);

// The length after padding: the next multiple of 8 above length (length + 8 when it is already a
// multiple of 8). Also written to outSize when given.
size_t PaddingSizeRevision(size_t length, size_t* outSize);
