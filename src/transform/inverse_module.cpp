// InverseTransform: frequency data becomes a lattice again. Coefficients are copied into
// working arrays (the input record is only read), transformed back, scaled, cropped to
// the lattice's sizes and converted to each layer's element type. A complex spectrum that
// goes back to a real layer is folded onto its half and goes back through the inverse
// real FFT, which gives the real part of its inverse alone. A working array whose
// elements are at least as wide as the output's becomes the output itself; the block DCT
// has none and stores each row of blocks from its scratch.
#include <cstring>

#include "frame/alloc_list.h"
#include "frame/data_set.h"
#include "frame/element_types.h"
#include "vexlar/entry_points.h"
#include "frame/text_field.h"
#include "transform/geometry.h"
#include "transform/kernel_procedures.h"
#include "transform/layer_store.h"
#include "transform/transform_run.h"

namespace {

struct InverseRun {
  ScopedAllocList list;
  TransformGeometry geometry{};
  int64_t origElementCount = 0;
  LayerSet real{};
  LayerSet complex{};
  LayerSet folded{};  // complex spectra of real layers, which go back through their halves
  int16_t kind = FREQUENCY_FFT;
  int layerOf[3][VX_LAYER_SLOTS] = {};  // lattice layer of each member: [0] real, [1] complex, [2] folded
  float* sharedWork = nullptr;          // the one working array of the FFT's layers taken one by one
  int* count() { return &list.count; }
  void** blocks() { return list.blocks; }
};

void CopyFrequencyToLattice(const FrequencyRecord& record, LatticeRecord& lattice) {
  std::memcpy(lattice.sizes, record.origSizes, sizeof lattice.sizes);
  std::memcpy(lattice.scales, record.scales, sizeof lattice.scales);
  for (int k = 0; k < VX_LAYER_SLOTS; ++k) lattice.layerTypes[k] = record.origLayerTypes[k];
  lattice.imageFlag = record.imageFlag;
  CopyTextField(lattice.text1, record.text1);
  CopyTextField(lattice.text2, record.text2);
  std::memcpy(lattice.extraShorts, record.extraShorts, sizeof lattice.extraShorts);
  std::memcpy(lattice.extraLongs, record.extraLongs, sizeof lattice.extraLongs);
}

// The stored grid must suit its transform and hold the lattice's sizes. A stored size
// of 0 would be fitted to 1, yet declares arrays that hold no value to read.
bool VerifyGeometry(const FrequencyRecord& record, InverseRun& run) {
  if (run.kind < FREQUENCY_FFT || run.kind > FREQUENCY_HARTLEY) return false;
  int16_t sizes[3], origSizes[3];
  std::memcpy(sizes, record.sizes, sizeof sizes);
  std::memcpy(origSizes, record.origSizes, sizeof origSizes);
  for (int16_t size : sizes)
    if (size < 1) return false;
  const bool blockDct = run.kind == FREQUENCY_BLOCK_DCT;
  if (!BuildTransformGeometry(sizes, origSizes, blockDct, false, &run.geometry, nullptr)) return false;
  run.origElementCount = int64_t{origSizes[0]} * origSizes[1] * origSizes[2];
  return true;
}

bool WorkIsOutput(int16_t outputType, int workElementBytes) {
  const int size = ElementSize(outputType);
  return size > 0 && size <= workElementBytes;
}

// The working array that the float layers of the FFT and the Hartley transform whose
// output is not their working array share, taken one layer at a time: a call allocates
// one such array instead of one a layer, so that less fresh memory is faulted in on
// every call.
float* SharedWork(InverseRun& run) {
  const size_t bytes = static_cast<size_t>(run.geometry.elementCount) * sizeof(float);
  if (run.sharedWork == nullptr) run.sharedWork = static_cast<float*>(AllocListAlloc(run.count(), run.blocks(), bytes));
  return run.sharedWork;
}

// How a member comes by its working array: its own; the shared one unless its output is
// as wide as a working element (then its own, which becomes the output); or the shared
// one, which becomes its output too when the output element fits (the last of the
// layers that go one by one, as nothing is transformed in it after them).
enum class WorkSharing { kOwn, kShared, kSharedAsOutput };

// Member m's working array of `workBytes` per element (none for 0), its output array
// (the working array when the output element fits, as `sharing` allows) and, when
// `scratchFloats` is not 0, its scratch.
bool AllocateArrays(InverseRun& run, LayerSet& set, int m, int workBytes, WorkSharing sharing, size_t scratchFloats) {
  const bool workIsOutput =
      workBytes > 0 && (sharing == WorkSharing::kShared ? ElementSize(set.targetTypes[m]) == workBytes
                                                        : WorkIsOutput(set.targetTypes[m], workBytes));
  const bool shared = sharing == WorkSharing::kSharedAsOutput || (sharing == WorkSharing::kShared && !workIsOutput);
  set.work[m] = nullptr;
  if (workBytes > 0) {
    const size_t workTotal = static_cast<size_t>(run.geometry.elementCount) * workBytes;
    void* work = shared ? SharedWork(run) : AllocListAlloc(run.count(), run.blocks(), workTotal);
    if (work == nullptr) return false;
    set.work[m] = static_cast<float*>(work);
  }
  if (workIsOutput) {
    set.targets[m] = set.work[m];
  } else {
    const size_t bytes = static_cast<size_t>(run.origElementCount) * ElementSize(set.targetTypes[m]);
    set.targets[m] = AllocListAlloc(run.count(), run.blocks(), bytes);
    if (set.targets[m] == nullptr) return false;
  }
  if (scratchFloats > 0) {
    set.scratch[m] = static_cast<float*>(AllocListAlloc(run.count(), run.blocks(), scratchFloats * sizeof(float)));
    if (set.scratch[m] == nullptr) return false;
  }
  return true;
}

// Whether no slot after i holds coefficients.
bool LastLayer(const FrequencyRecord& record, int i) {
  for (int j = i + 1; j < VX_LAYER_SLOTS; ++j)
    if (record.coefs[j] != nullptr) return false;
  return true;
}

// Adds layer i to its set with its arrays: the packed FFT keeps the stored NyquistPlane
// in its scratch, a folded spectrum the plane of its half.
bool AddLayer(InverseRun& run, const FrequencyRecord& record, int i) {
  const TransformGeometry& g = run.geometry;
  const bool packed = record.coefs2[i] != nullptr && run.kind == FREQUENCY_FFT;
  const bool complexSet = run.kind == FREQUENCY_FFT && record.coefs2[i] == nullptr;
  const bool folded = complexSet && g.dims >= 1 && IsRealType(record.origLayerTypes[i]);
  if (packed && g.dims == 0) return false;  // a one-element grid is never stored packed
  if (ElementSize(record.origLayerTypes[i]) < 0) return false;  // no lattice layer of that type exists
  const int which = folded ? 2 : complexSet ? 1 : 0;
  LayerSet& set = which == 2 ? run.folded : which == 1 ? run.complex : run.real;
  const int m = set.count++;
  run.layerOf[which][m] = i;
  set.sources[m] = record.coefs[i];
  set.sourceSeconds[m] = packed ? record.coefs2[i] : nullptr;
  set.sourceTypes[m] = complexSet ? ELEM_C64 : ELEM_F32;
  set.workTypes[m] = run.kind == FREQUENCY_HARTLEY ? ELEM_F32 : ELEM_C64;
  set.targetTypes[m] = record.origLayerTypes[i];
  set.targetSeconds[m] = nullptr;
  set.scratch[m] = nullptr;

  size_t scratchFloats = 0;
  if (packed || folded) scratchFloats = static_cast<size_t>(g.planeCount) * 2;
  // The block DCT stores each row of blocks as it finishes: it needs no working array.
  const int workBytes = run.kind == FREQUENCY_BLOCK_DCT ? 0 : complexSet && !folded ? 8 : 4;
  WorkSharing sharing = packed || folded ? WorkSharing::kShared : WorkSharing::kOwn;
  if (run.kind == FREQUENCY_HARTLEY)
    sharing = LastLayer(record, i) ? WorkSharing::kSharedAsOutput : WorkSharing::kShared;
  return AllocateArrays(run, set, m, workBytes, sharing, scratchFloats);
}

bool GatherLayers(InverseRun& run, const FrequencyRecord& record, LatticeRecord& lattice) {
  for (int i = 0; i < VX_LAYER_SLOTS; ++i) {
    lattice.layers[i] = nullptr;
    if (record.coefs[i] != nullptr && !AddLayer(run, record, i)) return false;
  }
  return true;
}

// The geometry in which stored arrays are read: they hold the whole padded grid.
TransformGeometry StoredGrid(const TransformGeometry& g) {
  TransformGeometry stored = g;
  std::memcpy(stored.origSizes, stored.sizes, sizeof stored.origSizes);
  return stored;
}

// The real and folded layers one by one, as they may share their working array: each
// layer is stored before the next is transformed.
bool RunFft(InverseRun& run) {
  const TransformGeometry& g = run.geometry;
  LayerSet& real = run.real;
  for (int m = 0; m < real.count; ++m) {
    const void* plane = real.sourceSeconds[m];
    if (!InverseRealFft(&real.sources[m], &plane, &real.work[m], &real.scratch[m], g, 1)) return false;
    StoreFloatLayers(&real.work[m], &real.targets[m], g.sizes, g.origSizes, &real.targetTypes[m], 1,
                     static_cast<float>(g.elementCount / 2));
  }
  LayerSet& cx = run.complex;
  if (cx.count > 0) {
    if (!InverseComplexFft(cx.sources, cx.work, g, cx.count)) return false;
    StoreComplexLayers(cx.work, cx.targets, g.sizes, g.origSizes, cx.targetTypes, cx.count,
                       static_cast<float>(g.elementCount));
  }
  LayerSet& folded = run.folded;
  for (int m = 0; m < folded.count; ++m) {
    if (!InverseFoldedFft(&folded.sources[m], &folded.work[m], &folded.scratch[m], g, 1)) return false;
    StoreFloatLayers(&folded.work[m], &folded.targets[m], g.sizes, g.origSizes, &folded.targetTypes[m], 1,
                     static_cast<float>(g.elementCount));
  }
  return true;
}

bool RunDct(InverseRun& run) {
  const TransformGeometry& g = run.geometry;
  LayerSet& set = run.real;
  if (set.count == 0) return true;
  if (!InverseDct(set.sources, set.work, g, set.count)) return false;
  StoreFloatLayers(set.work, set.targets, g.sizes, g.origSizes, set.targetTypes, set.count, 1.0f);
  return true;
}

bool RunBlockDct(InverseRun& run) {
  const TransformGeometry& g = run.geometry;
  LayerSet& set = run.real;
  return InverseBlockDct(set.sources, set.targets, set.targetTypes, g, set.count);
}

// The layers one by one, as they share their working array: each layer's output is
// stored from it, still in cache when the grid is small, before the next layer is
// transformed into it; the last layer's output may be the shared array itself.
bool RunFht(InverseRun& run) {
  const TransformGeometry& g = run.geometry;
  const TransformGeometry stored = StoredGrid(g);
  LayerSet& set = run.real;
  for (int m = 0; m < set.count; ++m) {
    if (!HartleyTransform(&set.sources[m], &set.sourceTypes[m], &set.work[m], stored, 1)) return false;
    StoreFloatLayers(&set.work[m], &set.targets[m], g.sizes, g.origSizes, &set.targetTypes[m], 1,
                     static_cast<float>(g.elementCount));
  }
  return true;
}

bool RunTransform(InverseRun& run) {
  switch (run.kind) {
    case FREQUENCY_FFT: return RunFft(run);
    case FREQUENCY_DCT: return RunDct(run);
    case FREQUENCY_BLOCK_DCT: return RunBlockDct(run);
    default: return RunFht(run);
  }
}

// Hands each member's output to the lattice: a working array used as output is shrunk
// to the output's size; the others and every scratch array are released.
bool FinishLayers(InverseRun& run, LayerSet& set, int which, LatticeRecord& lattice) {
  for (int m = 0; m < set.count; ++m) {
    void* output = set.targets[m];
    if (output == set.work[m]) {
      const int size = ElementSize(set.targetTypes[m]);
      const bool shared = output == run.sharedWork;
      output = AllocListResize(run.count(), run.blocks(), output, static_cast<size_t>(run.origElementCount) * size);
      if (output == nullptr) return false;
      set.targets[m] = output;
      if (shared) run.sharedWork = nullptr;  // now the layer's output, no longer released
    } else if (set.work[m] != run.sharedWork) {
      AllocListRelease(run.count(), run.blocks(), set.work[m]);
    }
    set.work[m] = nullptr;
    lattice.layers[run.layerOf[which][m]] = output;
    AllocListRelease(run.count(), run.blocks(), set.scratch[m]);
  }
  return true;
}

}  // namespace

DataSet* VX_CALL InverseTransform_MAIN_MODULE_FUNC(SetupBlock*, DataSet* input, void*) noexcept {
  DataItem* item = FirstItemOfType(input, DATA_FREQUENCY);
  if (item == nullptr) return nullptr;
  const auto& record = *static_cast<const FrequencyRecord*>(item->record);
  InverseRun run;
  run.kind = record.transformKind;
  if (!VerifyGeometry(record, run)) return nullptr;

  DataSet* output = NewOutputSet(DATA_LATTICE, &run.list);
  if (output == nullptr) return nullptr;
  auto& lattice = *static_cast<LatticeRecord*>(output->items[0].record);
  CopyFrequencyToLattice(record, lattice);
  if (!GatherLayers(run, record, lattice) || !RunTransform(run) || !FinishLayers(run, run.real, 0, lattice) ||
      !FinishLayers(run, run.complex, 1, lattice) || !FinishLayers(run, run.folded, 2, lattice))
    return nullptr;
  AllocListRelease(run.count(), run.blocks(), run.sharedWork);
  item->pending = 0;
  run.list.Keep();
  return output;
}
