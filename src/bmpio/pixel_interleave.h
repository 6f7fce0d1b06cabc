// Moving w pixels between the interleaved (blue, green, red) bytes of a bitmap row and
// the three channel planes of a lattice.
#pragma once

#include <cstdint>

void SplitPixels(const uint8_t* bgr, uint8_t* blue, uint8_t* green, uint8_t* red, int w);
void InterleavePixels(const uint8_t* blue, const uint8_t* green, const uint8_t* red, uint8_t* bgr, int w);
