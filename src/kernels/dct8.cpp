#include "kernels/dct8.h"

int Dct8Axis(LayerArrays, const int16_t*, int, int) { return 0; }
int Idct8Axis(LayerArrays, const int16_t*, int, int) { return 0; }
