#include "kernels/fft.h"

int LoadRealFloat(SourceLayerArrays, LayerArrays, const int16_t*, const int16_t*, const int16_t*, int) { return 0; }
int LoadRealPacked(SourceLayerArrays, LayerArrays, const int16_t*, const int16_t*, const int16_t*, const int16_t*,
                   int, int) {
  return 0;
}
int LoadBitReversed(SourceLayerArrays, LayerArrays, const int16_t*, const int16_t*, const int16_t*, const int16_t*,
                    const int16_t*, int, int, int, int) {
  return 0;
}
