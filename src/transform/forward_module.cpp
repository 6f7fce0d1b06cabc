// ForwardTransform: a lattice becomes frequency data. The chosen layers are padded to a
// grid that suits the transform, loaded into the output arrays and transformed there in
// place, all layers of a set by one kernel call per step.
#include <cstring>

#include "frame/alloc_list.h"
#include "frame/data_set.h"
#include "frame/entry_points.h"
#include "frame/text_field.h"
#include "kernels/dct.h"
#include "kernels/dct8.h"
#include "kernels/fft.h"
#include "kernels/transform_tables.h"
#include "transform/geometry.h"
#include "transform/transform_run.h"

namespace {

struct ForwardRun {
  AllocList list;
  TransformGeometry geometry{};
  LayerSet real{};
  LayerSet complex{};
  int32_t kind = TRANSFORM_FFT;
  int* count() { return &list.count; }
  void** blocks() { return list.blocks; }
};

bool IsFft(int32_t kind) { return kind == TRANSFORM_FFT || kind == TRANSFORM_FFT_COMPLEX; }

// Settings from the block, or all layers with the real FFT when there is none. A block
// too short to hold the settings is refused rather than read beyond its end.
bool ReadSettings(const SetupBlock* setup, ForwardSetup* settings) {
  if (setup == nullptr) {
    *settings = ForwardSetup{0xFF, TRANSFORM_FFT};
    return true;
  }
  if (setup->data == nullptr || setup->size < static_cast<int32_t>(sizeof *settings)) return false;
  std::memcpy(settings, setup->data, sizeof *settings);
  return settings->kind >= TRANSFORM_FFT && settings->kind <= TRANSFORM_FHT;
}

void CopyLatticeHeader(const LatticeRecord& lattice, FrequencyRecord& record, int32_t kind, const int16_t padded[3]) {
  record.transformKind = static_cast<int16_t>(kind == TRANSFORM_FFT ? kStoredFft : kind);
  std::memcpy(record.sizes, padded, sizeof record.sizes);
  std::memcpy(record.origSizes, lattice.sizes, sizeof record.origSizes);
  std::memcpy(record.scales, lattice.scales, sizeof record.scales);
  for (int k = 0; k < 3; ++k) record.origLayerTypes[k] = lattice.layerTypes[k];
  record.imageFlag = lattice.imageFlag;
  CopyTextField(record.text1, lattice.text1);
  CopyTextField(record.text2, lattice.text2);
  std::memcpy(record.extraShorts, lattice.extraShorts, sizeof record.extraShorts);
  std::memcpy(record.extraLongs, lattice.extraLongs, sizeof record.extraLongs);
}

// Adds layer `i` to its set and allocates its output (and second) arrays.
bool AddLayer(ForwardRun& run, const LatticeRecord& lattice, FrequencyRecord& record, int i) {
  const int16_t type = lattice.layerTypes[i];
  const bool complexLayer = type == ELEM_C64;
  if (complexLayer && !IsFft(run.kind)) return false;  // the DCTs and the FHT take real data only
  // A one-element grid has no packed half spectrum: its real FFT layers are stored as
  // the full (one-value) spectrum.
  const bool toComplex = complexLayer || run.kind == TRANSFORM_FFT_COMPLEX ||
                         (run.kind == TRANSFORM_FFT && run.geometry.dims == 0);
  LayerSet& set = toComplex ? run.complex : run.real;
  const int m = set.count++;
  set.sources[m] = lattice.layers[i];
  set.sourceTypes[m] = type;
  set.sourceSeconds[m] = nullptr;
  record.origLayerTypes[i] = type;

  const size_t elements = static_cast<size_t>(run.geometry.elementCount);
  const bool complexOutput = &set == &run.complex;
  void* target = AllocListAlloc(run.count(), run.blocks(), elements * (complexOutput ? 8 : 4));
  if (target == nullptr) return false;
  set.targets[m] = target;
  record.coefs[i] = static_cast<float*>(target);
  set.targetTypes[m] = run.kind == TRANSFORM_DCT8 || run.kind == TRANSFORM_FHT ? ELEM_F32 : ELEM_C64;

  set.targetSeconds[m] = nullptr;
  if (IsFft(run.kind) && !complexOutput) {
    void* plane = AllocListAlloc(run.count(), run.blocks(), static_cast<size_t>(run.geometry.planeCount) * 8);
    if (plane == nullptr) return false;
    set.targetSeconds[m] = static_cast<float*>(plane);
    record.coefs2[i] = static_cast<float*>(plane);
  }
  return true;
}

bool GatherLayers(ForwardRun& run, const LatticeRecord& lattice, FrequencyRecord& record, uint32_t layerMask) {
  for (int i = 0; i < kLayerSlots; ++i) {
    record.coefs[i] = nullptr;
    record.coefs2[i] = nullptr;
    if (lattice.layers[i] == nullptr || (layerMask & (1u << i)) == 0) continue;
    if (!AddLayer(run, lattice, record, i)) return false;
  }
  return true;
}

bool RunFft(ForwardRun& run) {
  TransformGeometry& g = run.geometry;
  const float* table = MakeTwiddleTable(g.logSizes, -1.0f, run.count(), run.blocks());
  if (table == nullptr) return false;
  const int dims = KernelDims(g);
  LayerSet& real = run.real;
  if (real.count > 0) {
    const HalvedAxis packed(g, 0);
    if (!LoadRealPacked(real.sources, Floats(real.targets), g.origSizes, g.sizes, g.logSizes, real.sourceTypes,
                        dims, real.count))
      return false;
    FftAllAxes(Floats(real.targets), packed.logSizes, table, dims, real.count);
    SplitRealSpectrum(Floats(real.targets), real.targetSeconds, g.sizes, g.logSizes, table, real.count, -1);
  }
  LayerSet& cx = run.complex;
  if (cx.count > 0) {
    if (!LoadBitReversed(cx.sources, Floats(cx.targets), g.origSizes, g.sizes, g.logSizes, cx.sourceTypes,
                         cx.targetTypes, dims, cx.count, 3, 0))
      return false;
    FftAllAxes(Floats(cx.targets), g.logSizes, table, dims, cx.count);
  }
  AllocListRelease(run.count(), run.blocks(), const_cast<float*>(table));
  return true;
}

bool RunDct(ForwardRun& run) {
  TransformGeometry& g = run.geometry;
  const float* twiddles = MakeTwiddleTable(g.logSizes, -1.0f, run.count(), run.blocks());
  const float* cosines = twiddles ? MakeCosineTable(g.logSizes, run.count(), run.blocks()) : nullptr;
  if (cosines == nullptr) return false;
  LayerSet& set = run.real;
  if (!LoadRealFloat(set.sources, Floats(set.targets), g.origSizes, g.sizes, set.sourceTypes, set.count)) return false;
  if (set.count > 0 && g.dims > 0 &&
      !DctAxes(Floats(set.targets), g, twiddles, cosines, DctDirection::kForward, set.count, run.count(),
               run.blocks()))
    return false;
  AllocListRelease(run.count(), run.blocks(), const_cast<float*>(twiddles));
  AllocListRelease(run.count(), run.blocks(), const_cast<float*>(cosines));
  return true;
}

bool RunBlockDct(ForwardRun& run) {
  TransformGeometry& g = run.geometry;
  LayerSet& set = run.real;
  if (!LoadRealFloat(set.sources, Floats(set.targets), g.origSizes, g.sizes, set.sourceTypes, set.count)) return false;
  for (int a = 0; set.count > 0 && a < g.dims; ++a)
    if (!Dct8Axis(Floats(set.targets), g.sizes, set.count, a)) return false;
  return true;
}

bool RunFht(ForwardRun& run) {
  TransformGeometry& g = run.geometry;
  const float* table = MakeTwiddleTable(g.logSizes, 1.0f, run.count(), run.blocks());
  if (table == nullptr) return false;
  LayerSet& set = run.real;
  if (set.count > 0) {
    if (!LoadBitReversed(set.sources, Floats(set.targets), g.origSizes, g.sizes, g.logSizes, set.sourceTypes,
                         set.targetTypes, KernelDims(g), set.count, 3, 0))
      return false;
    HartleyAxes(Floats(set.targets), g, table, set.count);
  }
  AllocListRelease(run.count(), run.blocks(), const_cast<float*>(table));
  return true;
}

bool RunTransform(ForwardRun& run) {
  switch (run.kind) {
    case TRANSFORM_FFT:
    case TRANSFORM_FFT_COMPLEX: return RunFft(run);
    case TRANSFORM_DCT: return RunDct(run);
    case TRANSFORM_DCT8: return RunBlockDct(run);
    default: return RunFht(run);
  }
}

}  // namespace

DataSet* VX_CALL ForwardTransform_MAIN_MODULE_FUNC(SetupBlock* setup, DataSet* input, void*) noexcept {
  ForwardSetup settings;
  if (!ReadSettings(setup, &settings)) return nullptr;
  DataItem* item = FirstItemOfType(input, DATA_LATTICE);
  if (item == nullptr) return nullptr;
  const auto& lattice = *static_cast<const LatticeRecord*>(item->record);

  ForwardRun run;
  run.kind = settings.kind;
  int16_t latticeSizes[3], padded[3];
  std::memcpy(latticeSizes, lattice.sizes, sizeof latticeSizes);
  if (!BuildTransformGeometry(latticeSizes, latticeSizes, run.kind == TRANSFORM_DCT8, true, &run.geometry, padded))
    return nullptr;

  DataSet* output = NewOutputSet(DATA_FREQUENCY, &run.list);
  if (output == nullptr) return nullptr;
  auto& record = *static_cast<FrequencyRecord*>(output->items[0].record);
  CopyLatticeHeader(lattice, record, run.kind, padded);
  if (!GatherLayers(run, lattice, record, settings.layerMask)) return FailRun(&run.list);
  item->pending = 0;
  if (!RunTransform(run)) return FailRun(&run.list);
  return output;
}
