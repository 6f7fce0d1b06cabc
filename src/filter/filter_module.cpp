// Filter: keeps (band-pass) or clears (band-stop) every coefficient of a frequency
// record whose distance from the zero-frequency coefficient lies between two bounds.
// The output has the input's header and arrays of the same shapes.
#include <cstring>

#include "filter/block_band.h"
#include "filter/copy_or_clear.h"
#include "filter/frequency_header.h"
#include "filter/radius_band.h"
#include "filter/radius_bounds.h"
#include "frame/alloc_list.h"
#include "frame/data_set.h"
#include "vexlar/entry_points.h"
#include "transform/geometry.h"

namespace {

struct BandSettings {
  int32_t low;
  int32_t high;
};

// Without a setup: no lower bound, the upper one at a quarter of the highest frequency.
constexpr BandSettings kDefaultSettings = {-1, 256};

// The filtered layers, in ascending layer order; second arrays are null but for
// packed FFT layers.
struct Members {
  float* inMain[kMaxLayers] = {};
  float* inSecond[kMaxLayers] = {};
  float* outMain[kMaxLayers] = {};
  float* outSecond[kMaxLayers] = {};
  int count = 0;
};

bool ReadSettings(const SetupBlock* setup, BandSettings* settings) {
  if (setup == nullptr) {
    *settings = kDefaultSettings;
    return true;
  }
  if (setup->data == nullptr || setup->size < static_cast<int32_t>(sizeof(FilterSetup))) return false;
  FilterSetup stored;
  std::memcpy(&stored, setup->data, sizeof stored);
  *settings = {stored.low, stored.high};
  return true;
}

// The record's grid verified for its kind (never padded) and compacted; false for a
// kind the filter does not know or sizes that do not describe its arrays. The unpadded
// sizes are only carried in the header, so they take no part in the check.
bool VerifiedGeometry(const FrequencyRecord& record, TransformGeometry* geometry) {
  const int16_t kind = record.transformKind;
  if (kind < FREQUENCY_FFT || kind > FREQUENCY_HARTLEY) return false;
  int16_t sizes[3];
  std::memcpy(sizes, record.sizes, sizeof sizes);
  // A stored size of 0 would be verified as 1, yet describes arrays with no values.
  for (int16_t size : sizes)
    if (size < 1) return false;
  return BuildTransformGeometry(sizes, sizes, kind == FREQUENCY_BLOCK_DCT, false, geometry, nullptr);
}

bool PackedLayer(const FrequencyRecord& record, int layer) {
  return record.transformKind == FREQUENCY_FFT && record.coefs2[layer] != nullptr;
}

// Bytes of a layer's main array: one float a value, two for the full complex layers of
// the FFT; a packed layer's half lines of complex values take the same room as reals.
size_t MainArrayBytes(const TransformGeometry& geometry, bool complexLayer) {
  return static_cast<size_t>(geometry.elementCount) * (complexLayer ? 2 : 1) * sizeof(float);
}

// Bytes of a packed layer's second array: one complex value a line.
size_t PlaneArrayBytes(const TransformGeometry& geometry) {
  return static_cast<size_t>(geometry.planeCount) * 2 * sizeof(float);
}

// Output arrays of the input's shapes for every present layer, in the output record
// and in the member lists.
bool AllocateLayers(const FrequencyRecord& input, FrequencyRecord& output, const TransformGeometry& geometry,
                    AllocList& list, Members& members) {
  for (int i = 0; i < VX_LAYER_SLOTS; ++i) {
    float* coefs = input.coefs[i];
    if (coefs == nullptr) continue;
    const bool packed = PackedLayer(input, i);
    const bool complexLayer = input.transformKind == FREQUENCY_FFT && !packed;
    const int m = members.count++;
    members.inMain[m] = coefs;
    members.inSecond[m] = packed ? input.coefs2[i] : nullptr;
    const size_t mainBytes = MainArrayBytes(geometry, complexLayer);
    members.outMain[m] = static_cast<float*>(AllocListAlloc(&list.count, list.blocks, mainBytes));
    output.coefs[i] = members.outMain[m];
    if (members.outMain[m] == nullptr) return false;
    if (!packed) continue;
    members.outSecond[m] = static_cast<float*>(AllocListAlloc(&list.count, list.blocks, PlaneArrayBytes(geometry)));
    output.coefs2[i] = members.outSecond[m];
    if (members.outSecond[m] == nullptr) return false;
  }
  return true;
}

// A grid of one point has only the zero-frequency coefficient: every stored value of
// a layer is kept or cleared with it.
void FilterSinglePoint(const Members& members, const TransformGeometry& geometry, bool keep, bool complexKind) {
  for (int m = 0; m < members.count; ++m) {
    const bool packed = members.inSecond[m] != nullptr;
    CopyOrClear(members.inMain[m], members.outMain[m], MainArrayBytes(geometry, complexKind && !packed), keep);
    if (packed) CopyOrClear(members.inSecond[m], members.outSecond[m], PlaneArrayBytes(geometry), keep);
  }
}

int FilterRadial(int16_t kind, const BandSettings& settings, const TransformGeometry& geometry,
                 const Members& members) {
  const int symmetric = kind == FREQUENCY_DCT ? 0 : 1;
  const int16_t elementCode = kind == FREQUENCY_FFT ? ELEM_C64 : ELEM_F32;
  const RadiusBounds b = PrepareRadiusBounds(geometry.logSizes, settings.low, settings.high, symmetric);
  if (geometry.dims == 0) {
    const bool inBand = b.lower <= 0 && 0 <= b.upper;
    FilterSinglePoint(members, geometry, inBand != (b.outside != 0), kind == FREQUENCY_FFT);
    return 1;
  }
  return FilterBand(members.inMain, members.inSecond, members.outMain, members.outSecond, geometry.logSizes,
                    elementCode, b.lower, b.upper, b.outside, b.stride, b.shrink, b.gridLog, geometry.dims - 1,
                    members.count, symmetric);
}

int FilterCoefficients(int16_t kind, const BandSettings& settings, const TransformGeometry& geometry,
                       const Members& members) {
  if (kind != FREQUENCY_BLOCK_DCT) return FilterRadial(kind, settings, geometry, members);
  const BlockBounds b = PrepareBlockBounds(settings.low, settings.high);
  return FilterBlockBand(members.inMain, members.outMain, geometry.sizes, b.lowerRow, b.upperRow, b.outside,
                         members.count);
}

}  // namespace

DataSet* VX_CALL Filter_MAIN_MODULE_FUNC(SetupBlock* setup, DataSet* input, void*) noexcept {
  BandSettings settings;
  if (!ReadSettings(setup, &settings)) return nullptr;
  DataItem* item = FirstItemOfType(input, DATA_FREQUENCY);
  if (item == nullptr) return nullptr;
  const auto& record = *static_cast<const FrequencyRecord*>(item->record);
  TransformGeometry geometry;
  if (!VerifiedGeometry(record, &geometry)) return nullptr;

  ScopedAllocList list;
  auto* output = static_cast<DataSet*>(AllocListAlloc(&list.count, list.blocks, sizeof(DataSet)));
  if (output == nullptr || !AllocDataSet(output, DATA_FREQUENCY, 1, &list.count, list.blocks)) return nullptr;
  auto& result = *static_cast<FrequencyRecord*>(output->items[0].record);
  CopyFrequencyHeader(input, static_cast<int>(item - input->items), output, 0);
  Members members;
  if (!AllocateLayers(record, result, geometry, list, members)) return nullptr;
  if (!FilterCoefficients(record.transformKind, settings, geometry, members)) return nullptr;
  item->pending = 0;
  list.Keep();
  return output;
}
