/*
 * Converts between interleaved blue, green, red bytes and three separate planes, in either
 * direction. With SSE2 a block function handles whole groups of 16 pixels and returns how many
 * pixels it did; a scalar loop finishes the rest. Without SSE2 the block functions return 0, so
 * the scalar loop does the whole row.
 */
#include "bmpio/pixel_interleave.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kBlock = 16;  // pixels a vector step moves

#if defined(__SSE2__)
__m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// One round of a three-way byte zip over 48 bytes; four rounds turn b g r b g r ...
// into sixteen blue, sixteen green and sixteen red bytes.
void ZipRound(__m128i& a, __m128i& b, __m128i& c) {
  // Each round moves byte i of the 48 to position 2i mod 47 (byte 47 stays), so four rounds move
  // it to 16i mod 47: byte 3, the second blue, goes 6, 12, 24, 1. The temporaries are needed
  // because every result reads the old a, b or c.
  const __m128i t0 = _mm_unpacklo_epi8(a, _mm_unpackhi_epi64(b, b));
  const __m128i t1 = _mm_unpacklo_epi8(_mm_unpackhi_epi64(a, a), c);
  const __m128i t2 = _mm_unpacklo_epi8(b, _mm_unpackhi_epi64(c, c));
  a = t0;
  b = t1;
  c = t2;
}

int SplitBlocks(const uint8_t* bgr, uint8_t* blue, uint8_t* green, uint8_t* red, int w) {
  int x = 0;
  // Only full blocks are taken, so no load or store passes the row's end: w = 20 gives one block
  // and leaves four pixels to the caller.
  for (; x + kBlock <= w; x += kBlock, bgr += 3 * kBlock) {
    __m128i a = Load(bgr), b = Load(bgr + 16), c = Load(bgr + 32);
    for (int round = 0; round < 4; ++round) ZipRound(a, b, c);
    Store(blue + x, a);
    Store(green + x, b);
    Store(red + x, c);
  }
  return x;
}

// Four pixels held as (b, g, r, 0) words become their 12 bytes at the start of the
// vector, zeros after.
__m128i DropFourthBytes(__m128i quads) {
  // In each 64-bit half, this mask keeps the first pixel's three bytes; the second mask keeps the
  // other pixel's, moved down one byte over the empty fourth.
  const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
  const __m128i second = _mm_set_epi32(0x0000FFFF, static_cast<int>(0xFF000000u), 0x0000FFFF,
                                       static_cast<int>(0xFF000000u));
  const __m128i lanes = _mm_or_si128(_mm_and_si128(quads, first), _mm_and_si128(_mm_srli_epi64(quads, 8), second));
  const __m128i lowLane = _mm_set_epi32(0, 0, -1, -1);
  // Each half now holds six bytes and two zeros; moving the upper half down by two closes the gap.
  return _mm_or_si128(_mm_and_si128(lanes, lowLane), _mm_srli_si128(_mm_andnot_si128(lowLane, lanes), 2));
}

int InterleaveBlocks(const uint8_t* blue, const uint8_t* green, const uint8_t* red, uint8_t* bgr, int w) {
  const __m128i zero = _mm_setzero_si128();
  int x = 0;
  for (; x + kBlock <= w; x += kBlock, bgr += 3 * kBlock) {
    const __m128i b = Load(blue + x), g = Load(green + x), r = Load(red + x);
    const __m128i bg0 = _mm_unpacklo_epi8(b, g), bg1 = _mm_unpackhi_epi8(b, g);
    const __m128i r0 = _mm_unpacklo_epi8(r, zero), r1 = _mm_unpackhi_epi8(r, zero);
    // Pairing (b, g) words with (r, 0) words gives four pixels per vector, k0 to k3 in picture
    // order.
    const __m128i k0 = DropFourthBytes(_mm_unpacklo_epi16(bg0, r0));
    const __m128i k1 = DropFourthBytes(_mm_unpackhi_epi16(bg0, r0));
    const __m128i k2 = DropFourthBytes(_mm_unpacklo_epi16(bg1, r1));
    const __m128i k3 = DropFourthBytes(_mm_unpackhi_epi16(bg1, r1));
    // Four 12-byte pieces fill three 16-byte stores, split 12+4, 8+8 and 4+12. The OR works
    // because the bytes after each piece are zero.
    Store(bgr, _mm_or_si128(k0, _mm_slli_si128(k1, 12)));
    Store(bgr + 16, _mm_or_si128(_mm_srli_si128(k1, 4), _mm_slli_si128(k2, 8)));
    Store(bgr + 32, _mm_or_si128(_mm_srli_si128(k2, 8), _mm_slli_si128(k3, 4)));
  }
  return x;
}
#else
int SplitBlocks(const uint8_t*, uint8_t*, uint8_t*, uint8_t*, int) { return 0; }
int InterleaveBlocks(const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, int) { return 0; }
#endif

}  // namespace

void SplitPixels(const uint8_t* bgr, uint8_t* blue, uint8_t* green, uint8_t* red, int w) {
  int x = SplitBlocks(bgr, blue, green, red, w);
  // The block function advanced only its own copy of bgr, so the pointer must skip the 3 * x bytes
  // already handled.
  for (bgr += 3 * x; x < w; ++x, bgr += 3) {
    blue[x] = bgr[0];
    green[x] = bgr[1];
    red[x] = bgr[2];
  }
}

void InterleavePixels(const uint8_t* blue, const uint8_t* green, const uint8_t* red, uint8_t* bgr, int w) {
  int x = InterleaveBlocks(blue, green, red, bgr, w);
  for (bgr += 3 * x; x < w; ++x, bgr += 3) {
    bgr[0] = blue[x];
    bgr[1] = green[x];
    bgr[2] = red[x];
  }
}
