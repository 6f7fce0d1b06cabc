// The complete kernel sequences of every transform, run on a compacted TransformGeometry
// the way the transform modules run them. Each driver keeps its own AllocList for the
// tables and releases it before returning; it returns false when a table, a loader or an
// interleave fails. Arrays belong to the caller (E = elementCount, P = planeCount).
#pragma once

#include "kernels/layer_arrays.h"
#include "transform/geometry.h"

namespace kernel_procedures {

// Stored real layers -> main (E floats: the half spectrum) and plane (P complex values:
// the NyquistPlane).
bool ForwardRealFft(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays main, LayerArrays plane,
                    const TransformGeometry& g, int count);
// In place on working copies of a stored half spectrum (main) and plane: main ends as
// E/2 times the samples of the padded grid; the plane is scratch.
bool InverseRealFft(LayerArrays main, LayerArrays plane, const TransformGeometry& g, int count);

// Stored layers of any type -> E complex values.
bool ForwardComplexFft(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays spectrum,
                       const TransformGeometry& g, int count);
// Stored spectra (E complex values) -> E complex values, E times the samples.
bool InverseComplexFft(SourceLayerArrays spectra, LayerArrays work, const TransformGeometry& g, int count);

// Stored real layers -> E orthonormal DCT-II coefficients.
bool ForwardDct(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays coefficients,
                const TransformGeometry& g, int count);
// In place: coefficients back to the samples.
bool InverseDct(LayerArrays arrays, const TransformGeometry& g, int count);

// Block DCT in place along axes 0 ... dims-1 (forward or inverse).
bool BlockDct(LayerArrays arrays, const TransformGeometry& g, int count, bool forward);

// Stored real layers (or float coefficients) -> E Hartley coefficients; applied to the
// coefficients it gives E times the samples.
bool Hartley(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays out, const TransformGeometry& g,
             int count);

}  // namespace kernel_procedures
