/*
 * Cuts palette indices out of packed data bytes for the indexed and run-length readers.
 */
#include "bmpio/bmp_readers.h"

unsigned PixelBit(uint8_t b, int p) { return (b >> p) & 1u; }
unsigned PixelNibble(uint8_t b, int p) { return p != 0 ? b >> 4 : b & 0x0Fu; }
unsigned PixelByte(uint8_t b, int) { return b; }
