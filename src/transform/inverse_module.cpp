// InverseTransform: frequency data becomes a lattice again. Coefficients are copied into
// working arrays (the input record is only read), transformed back, scaled, cropped to
// the lattice's sizes and converted to each layer's element type. A complex spectrum that
// goes back to a real layer is folded onto its half and goes back through the inverse
// real FFT, which gives the real part of its inverse alone. A working array
// whose elements are as wide as the output's becomes the output itself; the others are
// the call's temporaries, which the heap may keep for the next call, so that only the
// (narrower) output is fresh memory.
#include <cstring>

#include "frame/alloc_list.h"
#include "frame/data_set.h"
#include "frame/element_types.h"
#include "frame/heap.h"
#include "vexlar/entry_points.h"
#include "frame/text_field.h"
#include "transform/geometry.h"
#include "transform/kernel_procedures.h"
#include "transform/layer_store.h"
#include "transform/transform_run.h"

namespace {

// The call's working arrays that never become output, released however it leaves.
class Temporaries {
 public:
  Temporaries() = default;
  Temporaries(const Temporaries&) = delete;
  Temporaries& operator=(const Temporaries&) = delete;
  ~Temporaries() {
    for (int i = 0; i < count_; ++i) VxFreeTemporary(blocks_[i]);
  }
  void* Alloc(size_t bytes) {
    void* block = VxAllocTemporary(bytes);
    if (block != nullptr) blocks_[count_++] = block;
    return block;
  }

 private:
  void* blocks_[2 * VX_LAYER_SLOTS] = {};  // a working array and a scratch per layer at most
  int count_ = 0;
};

struct InverseRun {
  ScopedAllocList list;
  Temporaries temporaries;
  TransformGeometry geometry{};
  int64_t origElementCount = 0;
  LayerSet real{};
  LayerSet complex{};
  LayerSet folded{};  // complex spectra of real layers, which go back through their halves
  int16_t kind = FREQUENCY_FFT;
  int layerOf[3][VX_LAYER_SLOTS] = {};  // lattice layer of each member: [0] real, [1] complex, [2] folded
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

bool WorkIsOutput(int16_t outputType, int workElementBytes) { return ElementSize(outputType) == workElementBytes; }

// Member m's working array of `workBytes` per element, its output array (the working
// array when the output element is as wide) and, when `scratchFloats` is not 0, its scratch.
bool AllocateArrays(InverseRun& run, LayerSet& set, int m, int workBytes, size_t scratchFloats) {
  const size_t workTotal = static_cast<size_t>(run.geometry.elementCount) * workBytes;
  const bool workIsOutput = WorkIsOutput(set.targetTypes[m], workBytes);
  void* work = workIsOutput ? AllocListAlloc(run.count(), run.blocks(), workTotal) : run.temporaries.Alloc(workTotal);
  if (work == nullptr) return false;
  set.work[m] = static_cast<float*>(work);
  if (workIsOutput) {
    set.targets[m] = work;
  } else {
    const size_t bytes = static_cast<size_t>(run.origElementCount) * ElementSize(set.targetTypes[m]);
    set.targets[m] = AllocListAlloc(run.count(), run.blocks(), bytes);
    if (set.targets[m] == nullptr) return false;
  }
  if (scratchFloats > 0) {
    set.scratch[m] = static_cast<float*>(run.temporaries.Alloc(scratchFloats * sizeof(float)));
    if (set.scratch[m] == nullptr) return false;
  }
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
  return AllocateArrays(run, set, m, complexSet && !folded ? 8 : 4, scratchFloats);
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

bool RunFft(InverseRun& run) {
  const TransformGeometry& g = run.geometry;
  LayerSet& real = run.real;
  if (real.count > 0) {
    const LayerPointers<const void> planes(real.sourceSeconds, real.count);
    if (!InverseRealFft(real.sources, planes, real.work, real.scratch, g, real.count)) return false;
    StoreFloatLayers(real.work, real.targets, g.sizes, g.origSizes, real.targetTypes, real.count,
                     static_cast<float>(g.elementCount / 2));
  }
  LayerSet& cx = run.complex;
  if (cx.count > 0) {
    if (!InverseComplexFft(cx.sources, cx.work, g, cx.count)) return false;
    StoreComplexLayers(cx.work, cx.targets, g.sizes, g.origSizes, cx.targetTypes, cx.count,
                       static_cast<float>(g.elementCount));
  }
  LayerSet& folded = run.folded;
  if (folded.count > 0) {
    if (!InverseFoldedFft(folded.sources, folded.work, folded.scratch, g, folded.count)) return false;
    StoreFloatLayers(folded.work, folded.targets, g.sizes, g.origSizes, folded.targetTypes, folded.count,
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
  if (!InverseBlockDct(set.sources, set.work, g, set.count)) return false;
  StoreFloatLayersUnscaled(set.work, set.targets, g.sizes, g.origSizes, set.targetTypes, set.count);
  return true;
}

bool RunFht(InverseRun& run) {
  const TransformGeometry& g = run.geometry;
  LayerSet& set = run.real;
  if (set.count == 0) return true;
  if (!HartleyTransform(set.sources, set.sourceTypes, set.work, StoredGrid(g), set.count)) return false;
  StoreFloatLayers(set.work, set.targets, g.sizes, g.origSizes, set.targetTypes, set.count,
                   static_cast<float>(g.elementCount));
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
// to the output's size (the others are the call's temporaries).
bool FinishLayers(InverseRun& run, LayerSet& set, int which, LatticeRecord& lattice) {
  for (int m = 0; m < set.count; ++m) {
    void* output = set.targets[m];
    if (output == set.work[m]) {
      const int size = ElementSize(set.targetTypes[m]);
      output = AllocListResize(run.count(), run.blocks(), output, static_cast<size_t>(run.origElementCount) * size);
      if (output == nullptr) return false;
      set.targets[m] = output;
    }
    set.work[m] = nullptr;
    lattice.layers[run.layerOf[which][m]] = output;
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
  item->pending = 0;
  run.list.Keep();
  return output;
}
