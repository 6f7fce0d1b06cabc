#include "kernels/fft.h"

float* MakeTwiddleTable(const int16_t*, float, int*, void**) { return nullptr; }
void FftAxis(LayerArrays, const int16_t*, const float*, int, int) {}
void FftAllAxes(LayerArrays, const int16_t*, const float*, int, int) {}
void SaveZeroColumn(LayerArrays, LayerArrays, const int16_t*, int) {}
void SplitRealSpectrum(LayerArrays, LayerArrays, const int16_t*, const int16_t*, const float*, int, int) {}
