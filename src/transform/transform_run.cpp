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

bool DctAxes(float* const arrays[], const TransformGeometry& g, const float* twiddles, const float* cosines,
             DctDirection direction, int count, int* allocCount, void** allocList) {
  for (int axis = 1; axis <= g.dims; ++axis)
    if (!DctAxis(arrays, g.logSizes, twiddles, cosines, direction, count, axis, allocCount, allocList)) return false;
  return true;
}

void HartleyAxes(float* const arrays[], const TransformGeometry& g, const float* table, int count) {
  for (int k = 1; k <= g.dims; ++k) FhtAxis(arrays, g.logSizes, table, count, k);
  if (g.dims == 2) HartleyFix2D(arrays, g.sizes, count, 0);
  if (g.dims == 3) HartleyFix3D(arrays, g.sizes, count);
}
