#include "transform/transform_run.h"

#include "frame/data_set.h"
#include "kernels/dct.h"
#include "kernels/fft.h"
#include "kernels/fht.h"

DataSet* NewOutputSet(int32_t typeId, AllocList* list) {
  auto* set = static_cast<DataSet*>(AllocListAlloc(&list->count, list->blocks, sizeof(DataSet)));
  if (set == nullptr || !AllocDataSet(set, static_cast<int16_t>(typeId), 1, &list->count, list->blocks))
    return FailRun(list);
  return set;
}

DataSet* FailRun(AllocList* list) {
  AllocListReleaseAll(&list->count, list->blocks);
  return nullptr;
}

bool DctAxesForward(float* const arrays[], float* const scratch[], const TransformGeometry& g,
                    const int16_t complexTypes[], const float* twiddles, const float* cosines, int count,
                    int* allocCount, void** allocList) {
  for (int a = 0; a < g.dims; ++a) {
    const int k = a + 1;
    DctAuxiliary(arrays, g.logSizes, cosines, +1, count, k);
    if (a > 0 && !InterleaveAxisPairs(arrays, scratch, g.logSizes, a - 1, count, 0, allocCount, allocList))
      return false;
    const HalvedAxis half(g, a);
    LoadBitReversed(AsSources(arrays), arrays, half.sizes, half.sizes, half.logSizes, complexTypes, complexTypes,
                    g.dims, count, a, 1);
    FftAxis(arrays, half.logSizes, twiddles, count, k);
    RealFftAxisSplit(arrays, half.logSizes, twiddles, count, -1, k);
    if (a > 0 && !InterleaveAxisPairs(arrays, scratch, g.logSizes, a - 1, count, 1, allocCount, allocList))
      return false;
    DctFinish(arrays, scratch, g.logSizes, cosines, +1, count, k);
  }
  return true;
}

bool DctAxesInverse(float* const arrays[], float* const scratch[], const TransformGeometry& g,
                    const int16_t complexTypes[], const float* twiddles, const float* cosines, int count,
                    int* allocCount, void** allocList) {
  for (int a = 0; a < g.dims; ++a) {
    const int k = a + 1;
    DctFinish(arrays, scratch, g.logSizes, cosines, -1, count, k);
    if (a > 0 && !InterleaveAxisPairs(arrays, scratch, g.logSizes, a - 1, count, 0, allocCount, allocList))
      return false;
    const HalvedAxis half(g, a);
    RealFftAxisSplit(arrays, half.logSizes, twiddles, count, +1, k);
    LoadBitReversed(AsSources(arrays), arrays, half.sizes, half.sizes, half.logSizes, complexTypes, complexTypes,
                    g.dims, count, a, 1);
    FftAxis(arrays, half.logSizes, twiddles, count, k);
    if (a > 0 && !InterleaveAxisPairs(arrays, scratch, g.logSizes, a - 1, count, 1, allocCount, allocList))
      return false;
    DctAuxiliary(arrays, g.logSizes, cosines, -1, count, k);
  }
  return true;
}

void HartleyAxes(float* const arrays[], const TransformGeometry& g, const float* table, int count) {
  for (int k = 1; k <= g.dims; ++k) FhtAxis(arrays, g.logSizes, table, count, k);
  if (g.dims == 2) HartleyFix2D(arrays, g.sizes, count, 0);
  if (g.dims == 3) HartleyFix3D(arrays, g.sizes, count);
}
