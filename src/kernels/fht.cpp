#include "kernels/fht.h"

void FhtAxis(LayerArrays, const int16_t*, const float*, int, int) {}
void HartleyFix2D(LayerArrays, const int16_t*, int, int) {}
void HartleyFix3D(LayerArrays, const int16_t*, int) {}
