// ForwardTransform: a lattice becomes frequency data. The chosen layers are padded to a
// grid that suits the transform, loaded into the output arrays and transformed there in
// place, all layers of a set by one kernel call per step.
#include <cstring>

#include "frame/alloc_list.h"
#include "frame/data_set.h"
#include "vexlar/entry_points.h"
#include "frame/text_field.h"
#include "transform/geometry.h"
#include "transform/kernel_procedures.h"
#include "transform/transform_run.h"

namespace {

// The state of one run. The layers are split by how their output is stored, not by their input: a
// real layer goes to the complex set when its full spectrum is wanted. The arrays stay on `list`
// until Keep, so the early returns do no freeing of their own.
struct ForwardRun {
  ScopedAllocList list;
  TransformGeometry geometry{};
  LayerSet real{};
  LayerSet complex{};
  int32_t kind = TRANSFORM_FFT;
  int* count() { return &list.count; }
  void** blocks() { return list.blocks; }
};

// Both kinds run through RunFft; they differ in the set AddLayer picks for a real layer.
bool IsFft(int32_t kind) { return kind == TRANSFORM_FFT || kind == TRANSFORM_FFT_COMPLEX; }

// Settings from the block, or all layers with the real FFT when there is none. A block
// too short to hold the settings is refused rather than read beyond its end.
bool ReadSettings(const SetupBlock* setup, ForwardSetup* settings) {
  // The mask 0xFF names slots 0 to 7; bits of slots without a source do nothing, since
  // GatherLayers skips those.
  if (setup == nullptr) {
    *settings = ForwardSetup{0xFF, TRANSFORM_FFT};
    return true;
  }
  // A longer block is accepted and its excess ignored.
  if (setup->data == nullptr || setup->size < static_cast<int32_t>(sizeof *settings)) return false;
  std::memcpy(settings, setup->data, sizeof *settings);
  // RunTransform sends every kind it does not name to the Hartley transform, so this range check
  // is what keeps unknown kinds out. A new kind needs a change in both places.
  return settings->kind >= TRANSFORM_FFT && settings->kind <= TRANSFORM_FHT;
}

// The record keeps both the padded sizes and the lattice's own. AddLayer later writes the original
// type of each chosen layer again.
void CopyLatticeHeader(const LatticeRecord& lattice, FrequencyRecord& record, int32_t kind, const int16_t padded[3]) {
  record.transformKind = static_cast<int16_t>(kind == TRANSFORM_FFT ? FREQUENCY_FFT : kind);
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
  // For the DCTs and the FHT this is always the real set, which is why their run functions read no
  // other.
  LayerSet& set = toComplex ? run.complex : run.real;
  // `m` counts within the set while `i` is the layer slot: with mask 10 and real FFT input, slots
  // 1 and 3 become entries 0 and 1. The kernels thus get arrays without gaps, and the record keeps
  // the slot numbers.
  const int m = set.count++;
  set.sources[m] = lattice.layers[i];
  set.sourceTypes[m] = type;
  set.sourceSeconds[m] = nullptr;
  record.origLayerTypes[i] = type;

  // Widened before the multiplication so the byte count is computed in size_t. A grid of 4096
  // elements takes 32768 bytes for complex output and 16384 otherwise.
  const size_t elements = static_cast<size_t>(run.geometry.elementCount);
  const bool complexOutput = &set == &run.complex;
  void* target = AllocListAlloc(run.count(), run.blocks(), elements * (complexOutput ? 8 : 4));
  if (target == nullptr) return false;
  // The set and the record share this pointer, so the kernel writes straight into the output.
  set.targets[m] = target;
  record.coefs[i] = static_cast<float*>(target);
  // Do not derive the array size from this type: real FFT and DCT layers are marked ELEM_C64 but
  // have 4 bytes an element.
  set.targetTypes[m] = run.kind == TRANSFORM_DCT8 || run.kind == TRANSFORM_FHT ? ELEM_F32 : ELEM_C64;

  set.targetSeconds[m] = nullptr;
  // A real row of 8 values has 5 distinct complex coefficients, but its 32 bytes hold only 4. The
  // second array takes the values left over by the packed half spectrum.
  if (IsFft(run.kind) && !complexOutput) {
    void* plane = AllocListAlloc(run.count(), run.blocks(), static_cast<size_t>(run.geometry.planeCount) * 8);
    if (plane == nullptr) return false;
    set.targetSeconds[m] = static_cast<float*>(plane);
    record.coefs2[i] = static_cast<float*>(plane);
  }
  return true;
}

bool GatherLayers(ForwardRun& run, const LatticeRecord& lattice, FrequencyRecord& record, uint32_t layerMask) {
  // Every slot is cleared first, so a layer that is absent or not chosen reads as null in the
  // record. An empty choice is no error: both sets then keep a count of 0.
  for (int i = 0; i < VX_LAYER_SLOTS; ++i) {
    record.coefs[i] = nullptr;
    record.coefs2[i] = nullptr;
    if (lattice.layers[i] == nullptr || (layerMask & (1u << i)) == 0) continue;
    if (!AddLayer(run, lattice, record, i)) return false;
  }
  return true;
}

// Under TRANSFORM_FFT both sets can be filled, as a lattice may mix real and complex layers. Both
// kernels are called even for a count of 0, unless the first fails.
bool RunFft(ForwardRun& run) {
  const TransformGeometry& g = run.geometry;
  const LayerSet& real = run.real;
  const LayerSet& cx = run.complex;
  return ForwardRealFft(real.sources, real.sourceTypes, Floats(real.targets), real.targetSeconds, g, real.count) &&
         ForwardComplexFft(cx.sources, cx.sourceTypes, Floats(cx.targets), g, cx.count);
}

bool RunDct(ForwardRun& run) {
  LayerSet& set = run.real;
  return ForwardDct(set.sources, set.sourceTypes, Floats(set.targets), run.geometry, set.count);
}

bool RunBlockDct(ForwardRun& run) {
  const LayerSet& set = run.real;
  return ForwardBlockDct(set.sources, set.sourceTypes, Floats(set.targets), run.geometry, set.count);
}

bool RunFht(ForwardRun& run) {
  const LayerSet& set = run.real;
  return HartleyTransform(set.sources, set.sourceTypes, Floats(set.targets), run.geometry, set.count);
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
  // Only the first lattice of the input is transformed.
  DataItem* item = FirstItemOfType(input, DATA_LATTICE);
  if (item == nullptr) return nullptr;
  const auto& lattice = *static_cast<const LatticeRecord*>(item->record);

  ForwardRun run;
  run.kind = settings.kind;
  int16_t latticeSizes[3], padded[3];
  std::memcpy(latticeSizes, lattice.sizes, sizeof latticeSizes);
  if (!BuildTransformGeometry(latticeSizes, latticeSizes, run.kind == TRANSFORM_DCT8, true, &run.geometry, padded))
    return nullptr;

  // Built on the run's list, like the layer arrays, so that one Keep covers them all.
  DataSet* output = NewOutputSet(DATA_FREQUENCY, &run.list);
  if (output == nullptr) return nullptr;
  auto& record = *static_cast<FrequencyRecord*>(output->items[0].record);
  CopyLatticeHeader(lattice, record, run.kind, padded);
  if (!GatherLayers(run, lattice, record, settings.layerMask)) return nullptr;
  // Changed only after all layers are gathered, so a refusal up to here leaves the input item as
  // it was.
  item->pending = 0;
  if (!RunTransform(run)) return nullptr;
  // Must stay behind the last step that can fail, since the list gives up its blocks here.
  run.list.Keep();
  return output;
}
