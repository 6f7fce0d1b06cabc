#include "transform/kernel_procedures.h"

#include <cstring>

#include "frame/alloc_list.h"
#include "frame/element_types.h"
#include "vexlar/records.h"
#include "kernels/complex_fft_rows.h"
#include "kernels/dct.h"
#include "kernels/dct8.h"
#include "kernels/fft.h"
#include "kernels/fft_hermitian.h"
#include "kernels/fht.h"
#include "kernels/hartley_last_axis.h"
#include "kernels/hartley_rows.h"
#include "kernels/real_fft_passes.h"
#include "kernels/scratch_buffer.h"
#include "kernels/transform_tables.h"
#include "transform/layer_store.h"

namespace {

// A procedure's tables and temporaries, released however it leaves.
struct Tables {
  ScopedAllocList list;  // never kept
  // The table lives on this object's list, so the pointer is valid only as long as the Tables
  // object; callers declare it at procedure scope for that reason. The sign sets the direction:
  // the callers pass -1 for forward and +1 for inverse, and the Hartley transform uses +1 both
  // ways.
  const float* Twiddles(const int16_t logSizes[3], float sign) {
    return MakeTwiddleTable(logSizes, sign, &list.count, list.blocks);
  }
  const float* Cosines(const int16_t logSizes[3]) { return MakeCosineTable(logSizes, &list.count, list.blocks); }
};

// One element code for every layer slot.
struct Types {
  // The loaders take one type code per layer. The array belongs to this object, which therefore
  // has to be a named local that outlives the call it is passed to.
  int16_t codes[kMaxLayers];
  explicit Types(int16_t code) {
    for (int16_t& c : codes) c = code;
  }
};

// The kernels take 1 to 3 axes; a one-element grid runs as one axis of length 1, which
// every kernel leaves unchanged.
int KernelDims(const TransformGeometry& g) { return g.dims > 0 ? g.dims : 1; }

// Working arrays passed as the source of an in-place load.
LayerPointers<const void> AsSources(LayerArrays arrays, int count) { return LayerPointers<const void>(arrays, count); }

// `floats` floats of each source into its working array, unless they are one array.
void CopyLayers(SourceLayerArrays sources, LayerArrays arrays, size_t floats, int count) {
  for (int k = 0; k < count; ++k)
    if (sources[k] != arrays[k]) std::memcpy(arrays[k], sources[k], floats * sizeof(float));
}

// The geometry's sizes with axis `a` halved: that axis seen as a complex lattice of half
// its length, as the packed real FFT and the DCT's FFT step see it.
struct HalvedAxis {
  int16_t sizes[3];
  int16_t logSizes[3];
  // Size and logarithm must change together, since the loaders take both: 16 x 8 x 1 with a = 0
  // becomes 8 x 8 x 1, and logSizes[0] goes from 4 to 3. The chosen axis needs a length of at
  // least 2, or its exponent drops below 0.
  HalvedAxis(const TransformGeometry& g, int a) {
    for (int i = 0; i < 3; ++i) {
      sizes[i] = g.sizes[i];
      logSizes[i] = g.logSizes[i];
    }
    sizes[a] = static_cast<int16_t>(sizes[a] / 2);
    logSizes[a] = static_cast<int16_t>(logSizes[a] - 1);
  }
};

// Whole-length DCT over axes 0 .. dims-1, in place; false when a block scratch cannot
// be had.
bool DctAxes(LayerArrays arrays, const TransformGeometry& g, const float* twiddles, const float* cosines,
             DctDirection direction, int count, Tables& tables) {
  // DctAxis counts axes from 1. The bound is g.dims, not KernelDims, so a one-element grid gets no
  // pass and keeps its loaded value. A failure on a later axis leaves the earlier ones already
  // transformed.
  for (int axis = 1; axis <= g.dims; ++axis)
    if (!DctAxis(arrays, g.logSizes, twiddles, cosines, direction, count, axis, &tables.list.count,
                 tables.list.blocks))
      return false;
  return true;
}

}  // namespace

namespace {

// The plane of a half grid as a lattice of its own: N1 x N2 complex values.
struct PlaneGrid {
  int16_t sizes[3];
  int16_t logSizes[3];
  int dims;
  // Drops the first axis: a 16 x 8 x 4 grid has an 8 x 4 plane with dims 2. For a grid of one axis
  // dims is 0 and the plane is a single value.
  explicit PlaneGrid(const TransformGeometry& g)
      : sizes{g.sizes[1], g.sizes[2], 1}, logSizes{g.logSizes[1], g.logSizes[2], 0}, dims(KernelDims(g) - 1) {}
};

// Guards the row paths that read real elements only; one layer of another type sends the whole set
// down the general path.
bool AllRealTypes(const int16_t types[], int count) {
  for (int k = 0; k < count; ++k)
    if (!IsRealType(types[k])) return false;
  return true;
}

// Wider than AllRealTypes because the complex FFT can also start from complex layers, as its
// inverse does.
bool AllLoadableTypes(const int16_t types[], int count) {
  for (int k = 0; k < count; ++k)
    if (!IsRealType(types[k]) && types[k] != ELEM_C64) return false;
  return true;
}

// The forward real FFT in three passes (real_fft_passes.h); false, with nothing
// written, when its scratch cannot be had.
bool ForwardRealFftInPasses(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays main,
                            LayerArrays plane, const TransformGeometry& g, const float* twiddles, int count) {
  {
    // Allocated before anything is written, so that a failure lets ForwardRealFft start over on
    // the general path. The enclosing block ends the buffer's life before the remaining passes,
    // which do not use it.
    const ScratchBuffer scratch(RealFftPassScratchFloats(g.sizes, false));
    if (scratch.get() == nullptr) return false;
    ForwardRealRows(sources, sourceTypes, main, plane, g.origSizes, g.sizes, twiddles, count, scratch.get());
  }
  const HalvedAxis packed(g, 0);
  // Starts at 2 because the row pass has dealt with the first axis. main holds half-length complex
  // rows, hence the halved logarithms; the plane is transformed separately as its own smaller
  // grid.
  for (int axis = 2; axis <= g.dims; ++axis) FftAxis(main, packed.logSizes, twiddles, count, axis);
  const PlaneGrid planeGrid(g);
  FftAllAxes(plane, planeGrid.logSizes, twiddles, planeGrid.dims, count);
  return true;
}

// The inverse real FFT in three passes, the first reading the stored spectra; false,
// with nothing changed, when its scratch cannot be had.
bool InverseRealFftInPasses(SourceLayerArrays stored, LayerArrays main, LayerArrays plane, const TransformGeometry& g,
                            const float* twiddles, int count) {
  const ScratchBuffer scratch(RealFftPassScratchFloats(g.sizes, true));
  if (scratch.get() == nullptr) return false;
  const PlaneGrid planeGrid(g);
  const Types complexCodes(ELEM_C64);
  LoadBitReversed(AsSources(plane, count), plane, planeGrid.sizes, planeGrid.sizes, planeGrid.logSizes,
                  complexCodes.codes, complexCodes.codes, planeGrid.dims, count, kReverseAllAxes, kLoadInPlace);
  FftAllAxes(plane, planeGrid.logSizes, twiddles, planeGrid.dims, count);
  FftAxis2Reordering(stored, main, g.sizes, twiddles, count, scratch.get());
  const HalvedAxis packed(g, 0);
  if (g.dims == 3) FftAxis(main, packed.logSizes, twiddles, count, 3);
  InverseRealRows(main, plane, g.sizes, twiddles, count, scratch.get());
  return true;
}

}  // namespace

bool ForwardRealFft(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays main, LayerArrays plane,
                    const TransformGeometry& g, int count) {
  if (count == 0) return true;
  Tables tables;
  const float* twiddles = tables.Twiddles(g.logSizes, -1.0f);
  if (twiddles == nullptr) return false;
  // A false result from the three passes is not an error: it only means no scratch was available,
  // and the general path below takes over from the untouched sources.
  if (RealFftPassesFit(g.sizes, false) && AllRealTypes(sourceTypes, count) &&
      ForwardRealFftInPasses(sources, sourceTypes, main, plane, g, twiddles, count))
    return true;
  const int dims = KernelDims(g);
  // Reads the unpadded extent (origSizes) into the padded grid, with pairs of real values taken as
  // one complex value. That is why the FFT below runs on the halved first axis and the split must
  // come after it.
  if (!LoadRealPacked(sources, main, g.origSizes, g.sizes, g.logSizes, sourceTypes, dims, count)) return false;
  const HalvedAxis packed(g, 0);
  FftAllAxes(main, packed.logSizes, twiddles, dims, count);
  SplitRealSpectrum(main, plane, g.sizes, g.logSizes, twiddles, count, kSplitForward);
  return true;
}

bool InverseRealFft(SourceLayerArrays stored, SourceLayerArrays storedPlanes, LayerArrays main, LayerArrays plane,
                    const TransformGeometry& g, int count) {
  if (count == 0) return true;
  Tables tables;
  const float* twiddles = tables.Twiddles(g.logSizes, 1.0f);
  if (twiddles == nullptr) return false;
  CopyLayers(storedPlanes, plane, 2 * static_cast<size_t>(g.planeCount), count);
  if (RealFftPassesFit(g.sizes, true) && InverseRealFftInPasses(stored, main, plane, g, twiddles, count)) return true;
  CopyLayers(stored, main, static_cast<size_t>(g.elementCount), count);
  const int dims = KernelDims(g);
  SplitRealSpectrum(main, plane, g.sizes, g.logSizes, twiddles, count, kSplitInverse);
  const HalvedAxis packed(g, 0);
  const Types complexCodes(ELEM_C64);
  if (!LoadBitReversed(AsSources(main, count), main, packed.sizes, packed.sizes, packed.logSizes, complexCodes.codes,
                       complexCodes.codes, dims, count, kReverseAllAxes, kLoadInPlace))
    return false;
  FftAllAxes(main, packed.logSizes, twiddles, dims, count);
  return true;
}

namespace {

// Sources of `sourceSizes` and `sourceTypes`, copied into `out` bit-reversed and padded,
// then the complex FFT of `sign` along every axis.
bool LoadedComplexFft(SourceLayerArrays sources, const int16_t sourceTypes[], const int16_t sourceSizes[3],
                      LayerArrays out, const TransformGeometry& g, float sign, int count) {
  if (count == 0) return true;
  Tables tables;
  const float* twiddles = tables.Twiddles(g.logSizes, sign);
  if (twiddles == nullptr) return false;
  const int dims = KernelDims(g);
  // Becomes 2 when the row path has loaded the data and transformed the first axis. With three
  // axes the final loop then runs axes 2 and 3, otherwise 1 to 3. Repeating axis 1 after the row
  // path would transform it twice.
  int firstAxis = 1;  // the first axis still to transform after loading
  if (ComplexFftRowsFit(g.sizes) && AllLoadableTypes(sourceTypes, count)) {
    const ScratchBuffer scratch(ComplexFftRowsScratchFloats(g.sizes));
    if (scratch.get() != nullptr) {
      LoadedComplexFftRows(sources, sourceTypes, out, sourceSizes, g.sizes, twiddles, count, scratch.get());
      firstAxis = 2;
    }
  }
  const Types complexCodes(ELEM_C64);
  // Also reached when the row path fits but its scratch could not be had; nothing has been written
  // to out by then.
  if (firstAxis == 1 && !LoadBitReversed(sources, out, sourceSizes, g.sizes, g.logSizes, sourceTypes,
                                         complexCodes.codes, dims, count, kReverseAllAxes, kLoadCopy))
    return false;
  for (int axis = firstAxis; axis <= dims; ++axis) FftAxis(out, g.logSizes, twiddles, count, axis);
  return true;
}

}  // namespace

namespace {

// Real layers through the real FFT into the first half of each spectrum, then expanded
// to the whole (fft_hermitian.h); false when the planes cannot be had.
bool ComplexFftOfReal(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays spectrum,
                      const TransformGeometry& g, int count) {
  const size_t planeFloats = 2 * static_cast<size_t>(g.planeCount);
  const ScratchBuffer planes(planeFloats * static_cast<size_t>(count));
  if (planes.get() == nullptr) return false;
  float* plane[kMaxLayers] = {};
  for (int k = 0; k < count; ++k) plane[k] = planes.get() + planeFloats * static_cast<size_t>(k);
  if (!ForwardRealFft(sources, sourceTypes, spectrum, plane, g, count)) return false;
  for (int k = 0; k < count; ++k) ExpandHalfSpectrum(spectrum[k], plane[k], g.sizes);
  return true;
}

}  // namespace

bool ForwardComplexFft(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays spectrum,
                       const TransformGeometry& g, int count) {
  if (g.dims >= 1 && AllRealTypes(sourceTypes, count) && ComplexFftOfReal(sources, sourceTypes, spectrum, g, count))
    return true;
  return LoadedComplexFft(sources, sourceTypes, g.origSizes, spectrum, g, -1.0f, count);
}

bool InverseComplexFft(SourceLayerArrays spectra, LayerArrays work, const TransformGeometry& g, int count) {
  const Types complexCodes(ELEM_C64);
  // Passes g.sizes as the source sizes, because stored spectra fill the padded grid; the forward
  // call passes g.origSizes, since lattice layers hold only the unpadded extent.
  return LoadedComplexFft(spectra, complexCodes.codes, g.sizes, work, g, 1.0f, count);
}

bool InverseFoldedFft(SourceLayerArrays spectra, LayerArrays main, LayerArrays plane, const TransformGeometry& g,
                      int count) {
  if (g.dims < 1) return false;
  for (int k = 0; k < count; ++k) FoldFullSpectrum(static_cast<const float*>(spectra[k]), main[k], plane[k], g.sizes);
  return InverseRealFft(AsSources(main, count), AsSources(plane, count), main, plane, g, count);
}

bool ForwardDct(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays coefficients,
                const TransformGeometry& g, int count) {
  if (count == 0) return true;
  Tables tables;
  const float* twiddles = tables.Twiddles(g.logSizes, -1.0f);
  // Cosines are requested only once the twiddles exist, so the single null test below covers both
  // tables.
  const float* cosines = twiddles ? tables.Cosines(g.logSizes) : nullptr;
  if (cosines == nullptr) return false;
  if (!LoadRealFloat(sources, coefficients, g.origSizes, g.sizes, sourceTypes, count)) return false;
  return DctAxes(coefficients, g, twiddles, cosines, DctDirection::kForward, count, tables);
}

bool InverseDct(SourceLayerArrays coefficients, LayerArrays work, const TransformGeometry& g, int count) {
  if (count == 0) return true;
  Tables tables;
  const float* twiddles = tables.Twiddles(g.logSizes, 1.0f);
  const float* cosines = twiddles ? tables.Cosines(g.logSizes) : nullptr;
  if (cosines == nullptr) return false;
  const Types floatCodes(ELEM_F32);
  // Source and target sizes are equal: the coefficients cover the whole padded grid. They are
  // copied to work first, so the passes never alter the stored ones.
  if (!LoadRealFloat(coefficients, work, g.sizes, g.sizes, floatCodes.codes, count)) return false;
  return DctAxes(work, g, twiddles, cosines, DctDirection::kInverse, count, tables);
}

bool ForwardBlockDct(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays coefficients,
                     const TransformGeometry& g, int count) {
  if (count == 0) return true;
  if (!AllRealTypes(sourceTypes, count)) return false;
  const BlockDctRows rows(g.sizes, g.dims);
  const ScratchBuffer scratch(rows.ScratchFloats());
  if (scratch.get() == nullptr) return false;
  for (int k = 0; k < count; ++k)
    ForwardBlockDctLayer(sources[k], sourceTypes[k], g.origSizes, rows, coefficients[k], scratch.get());
  return true;
}

bool InverseBlockDct(SourceLayerArrays coefficients, void* const targets[], const int16_t targetTypes[],
                     const TransformGeometry& g, int count) {
  if (count == 0) return true;
  const BlockDctRows rows(g.sizes, g.dims);
  const ScratchBuffer scratch(rows.ScratchFloats());
  if (scratch.get() == nullptr) return false;
  const int o0 = g.origSizes[0], o1 = g.origSizes[1], o2 = g.origSizes[2];
  for (int k = 0; k < count; ++k) {
    const int size = ElementSize(targetTypes[k]);
    if (size < 0) continue;
    for (int i = 0; i < rows.Count(); ++i) {
      InverseBlockDctRows(static_cast<const float*>(coefficients[k]), rows, i, scratch.get());
      for (int j = 0; j < rows.RowsPerBlock(); ++j) {
        const BlockDctRows::Row r = rows.RowOf(i, j);
        if (r.y >= o1 || r.z >= o2) continue;
        const size_t first = static_cast<size_t>(o0) * (r.y + static_cast<size_t>(o1) * r.z);
        StoreFloatRowUnscaled(scratch.get() + static_cast<size_t>(j) * rows.Length(), o0,
                              static_cast<unsigned char*>(targets[k]) + first * static_cast<size_t>(size),
                              targetTypes[k]);
      }
    }
  }
  return true;
}

namespace {

// The last axis and the fix-up in one pass where the grid and its scratch allow: axis 3
// of a volume with the 3-D fix-up, or axis 2 of a picture, seen as a volume of one row a
// plane, with the 2-D fix-up.
void LastAxisAndFix(LayerArrays out, const TransformGeometry& g, const float* twiddles, int count) {
  const bool picture = g.dims == 2;
  const int16_t sizes[3] = {g.sizes[0], picture ? int16_t{1} : g.sizes[1], picture ? g.sizes[1] : g.sizes[2]};
  if (HartleyLastAxisFits(sizes)) {
    const ScratchBuffer scratch(HartleyLastAxisScratchFloats(sizes));
    if (scratch.get() != nullptr) return HartleyLastAxis(out, sizes, twiddles, count, scratch.get());
  }
  FhtAxis(out, g.logSizes, twiddles, count, g.dims);
  if (picture) HartleyFix2D(out, g.sizes, count, 0);
  else HartleyFix3D(out, g.sizes, count);
}

}  // namespace

bool HartleyTransform(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays out,
                      const TransformGeometry& g, int count) {
  if (count == 0) return true;
  Tables tables;
  const float* twiddles = tables.Twiddles(g.logSizes, 1.0f);
  if (twiddles == nullptr) return false;
  int firstAxis = 1;  // the first axis still to transform after loading
  if (HartleyRowsFit(g.sizes) && AllRealTypes(sourceTypes, count)) {
    const ScratchBuffer scratch(HartleyRowsScratchFloats(g.sizes));
    if (scratch.get() != nullptr) {
      LoadedHartleyRows(sources, sourceTypes, out, g.origSizes, g.sizes, twiddles, count, scratch.get());
      firstAxis = 2;
    }
  }
  const Types floatCodes(ELEM_F32);
  if (firstAxis == 1 && !LoadBitReversed(sources, out, g.origSizes, g.sizes, g.logSizes, sourceTypes,
                                         floatCodes.codes, KernelDims(g), count, kReverseAllAxes, kLoadCopy))
    return false;
  // The axes before the last alone; a line needs no fix-up.
  const int lastAlone = g.dims >= 2 ? g.dims - 1 : g.dims;
  for (int k = firstAxis; k <= lastAlone; ++k) FhtAxis(out, g.logSizes, twiddles, count, k);
  if (g.dims >= 2) LastAxisAndFix(out, g, twiddles, count);
  return true;
}
