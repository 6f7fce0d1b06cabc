#include "kernels/dct.h"

float* MakeCosineTable(const int16_t*, int*, void**) { return nullptr; }
int DctAuxiliary(LayerArrays, const int16_t*, const float*, int, int, int) { return 0; }
int InterleaveAxisPairs(LayerArrays, LayerArrays, const int16_t*, int, int, int, int*, void**) { return 0; }
int RotateIndexLeft(int, int) { return 0; }
int RotateIndexRight(int, int) { return 0; }
void RealFftAxisSplit(LayerArrays, const int16_t*, const float*, int, int, int) {}
int DctFinish(LayerArrays, LayerArrays, const int16_t*, const float*, int, int, int) { return 1; }
