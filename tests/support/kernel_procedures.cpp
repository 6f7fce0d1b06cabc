/*
 * Runs whole transforms by calling the library's kernels in the order they need: make the tables,
 * load the source into the working arrays, then run the passes over the axes. Results are left in
 * the caller's arrays, and false means that a table, a load or a pass failed. Where tables are
 * needed, a local Tables object owns them, so every return path releases them.
 */
#include "support/kernel_procedures.h"

#include "frame/alloc_list.h"
#include "frame/records.h"
#include "kernels/dct.h"
#include "kernels/dct8.h"
#include "kernels/fft.h"
#include "kernels/fht.h"
#include "kernels/transform_tables.h"
#include "transform/transform_run.h"

namespace kernel_procedures {

namespace {

// Releases the driver's tables however it leaves.
struct Tables {
  AllocList list;
  // Pointers from Twiddles are good only while this object lives, so it must be declared before
  // the kernels run and outlast them.
  ~Tables() { AllocListReleaseAll(&list.count, list.blocks); }
  float* Twiddles(const int16_t logSizes[3], float sign) {
    return MakeTwiddleTable(logSizes, sign, &list.count, list.blocks);
  }
};

struct Types {
  int16_t codes[kMaxLayers];
  // Fills all kMaxLayers entries, so the codes serve any layer count up to that limit.
  explicit Types(int16_t code) {
    for (int16_t& c : codes) c = code;
  }
};

}  // namespace

bool ForwardRealFft(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays main, LayerArrays plane,
                    const TransformGeometry& g, int count) {
  Tables tables;
  // One table serves both steps below. Its stages lie shortest first, so the FFT over the halved
  // axis finds its shorter stages at the front, while the split also gets the roots of the full
  // length.
  const float* table = tables.Twiddles(g.logSizes, -1.0f);
  if (table == nullptr) return false;
  if (!LoadRealPacked(sources, main, g.origSizes, g.sizes, g.logSizes, sourceTypes, g.dims, count)) return false;
  const HalvedAxis packed(g, 0);
  FftAllAxes(main, packed.logSizes, table, g.dims, count);
  // Runs after the FFT with direction -1. The inverse mirrors this: it calls the same function
  // with 1 before its FFT.
  SplitRealSpectrum(main, plane, g.sizes, g.logSizes, table, count, -1);
  return true;
}

bool InverseRealFft(LayerArrays main, LayerArrays plane, const TransformGeometry& g, int count) {
  Tables tables;
  const float* table = tables.Twiddles(g.logSizes, 1.0f);
  if (table == nullptr) return false;
  SplitRealSpectrum(main, plane, g.sizes, g.logSizes, table, count, 1);
  const HalvedAxis packed(g, 0);
  const Types complexCodes(ELEM_C64);
  // Loads in place, with `main` as both source and target. Source and target sizes are equal
  // because the spectrum already has the padded size, so there is nothing left to pad.
  if (!LoadBitReversed(LayerPointers<const void>(main, count), main, packed.sizes, packed.sizes, packed.logSizes,
                       complexCodes.codes, complexCodes.codes, g.dims, count, 3, 1))
    return false;
  FftAllAxes(main, packed.logSizes, table, g.dims, count);
  return true;
}

bool ForwardComplexFft(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays spectrum,
                       const TransformGeometry& g, int count) {
  Tables tables;
  // The sign multiplies the sines, so -1 gives the roots exp(-2 pi i k / length) of the forward
  // transform; the inverse asks for 1.
  const float* table = tables.Twiddles(g.logSizes, -1.0f);
  if (table == nullptr) return false;
  const Types complexCodes(ELEM_C64);
  // Reads a picture of origSizes into a grid of sizes, converting each layer from its source type
  // to complex floats.
  if (!LoadBitReversed(sources, spectrum, g.origSizes, g.sizes, g.logSizes, sourceTypes, complexCodes.codes,
                       g.dims, count, 3, 0))
    return false;
  FftAllAxes(spectrum, g.logSizes, table, g.dims, count);
  return true;
}

bool InverseComplexFft(SourceLayerArrays spectra, LayerArrays work, const TransformGeometry& g, int count) {
  Tables tables;
  const float* table = tables.Twiddles(g.logSizes, 1.0f);
  if (table == nullptr) return false;
  const Types complexCodes(ELEM_C64);
  // Spectra are complex and already of the padded size, hence g.sizes twice and the same codes for
  // source and target.
  if (!LoadBitReversed(spectra, work, g.sizes, g.sizes, g.logSizes, complexCodes.codes, complexCodes.codes, g.dims,
                       count, 3, 0))
    return false;
  FftAllAxes(work, g.logSizes, table, g.dims, count);
  return true;
}

bool ForwardDct(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays coefficients,
                const TransformGeometry& g, int count) {
  Tables tables;
  const float* twiddles = tables.Twiddles(g.logSizes, -1.0f);
  const float* cosines = MakeCosineTable(g.logSizes, &tables.list.count, tables.list.blocks);
  // Both tables are requested before either is checked. That is harmless, because a failed request
  // is listed as null and the destructor handles the list as a whole.
  if (twiddles == nullptr || cosines == nullptr) return false;
  if (!LoadRealFloat(sources, coefficients, g.origSizes, g.sizes, sourceTypes, count)) return false;
  // DctAxes receives the same list, so blocks it adds there are released together with the tables.
  return DctAxes(coefficients, g, twiddles, cosines, DctDirection::kForward, count, &tables.list.count,
                 tables.list.blocks);
}

// Has no load step: `arrays` must already hold the coefficients as floats, and they are
// transformed in place. The table sign and the direction must be changed together, 1 with kInverse
// here and -1 with kForward above.
bool InverseDct(LayerArrays arrays, const TransformGeometry& g, int count) {
  Tables tables;
  const float* twiddles = tables.Twiddles(g.logSizes, 1.0f);
  const float* cosines = MakeCosineTable(g.logSizes, &tables.list.count, tables.list.blocks);
  if (twiddles == nullptr || cosines == nullptr) return false;
  return DctAxes(arrays, g, twiddles, cosines, DctDirection::kInverse, count, &tables.list.count, tables.list.blocks);
}

bool BlockDct(LayerArrays arrays, const TransformGeometry& g, int count, bool forward) {
  // Works in place, one axis after another, and stops at the first failure, which leaves the
  // earlier axes already transformed. The arrays are then neither input nor result.
  for (int a = 0; a < g.dims; ++a)
    if (!(forward ? Dct8Axis : Idct8Axis)(arrays, g.sizes, count, a)) return false;
  return true;
}

// Takes no direction, since the Hartley transform is its own inverse up to a scale factor. The
// table sign is therefore fixed at 1, and the layers are loaded as real floats instead of complex
// ones.
bool Hartley(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays out, const TransformGeometry& g,
             int count) {
  Tables tables;
  const float* table = tables.Twiddles(g.logSizes, 1.0f);
  if (table == nullptr) return false;
  const Types floatCodes(ELEM_F32);
  if (!LoadBitReversed(sources, out, g.origSizes, g.sizes, g.logSizes, sourceTypes, floatCodes.codes, g.dims, count,
                       3, 0))
    return false;
  HartleyAxes(out, g, table, count);
  return true;
}

}  // namespace kernel_procedures
