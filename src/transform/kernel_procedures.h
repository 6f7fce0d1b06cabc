// The kernel sequence of every transform kind and direction, run on a compacted
// TransformGeometry: the one place where the order of loads, passes and fix-ups lives.
// The transform modules call these between gathering their layers and storing their
// results; the kernel tests and the benchmarks call the same. Each procedure makes its
// tables on its own AllocList and releases them before returning; it returns false when
// a table, a loader or a scratch allocation fails. Arrays belong to the caller
// (E = elementCount, P = planeCount).
#pragma once

#include <cstdint>

#include "kernels/layer_arrays.h"
#include "transform/geometry.h"

// Stored real layers -> main (E floats: the packed half spectrum) and plane (P complex
// values: the NyquistPlane).
bool ForwardRealFft(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays main, LayerArrays plane,
                    const TransformGeometry& g, int count);
// Stored half spectra (E floats) and planes (P complex values) -> main: E/2 times the
// samples of the padded grid; the plane is scratch. The stored arrays are only read, and
// may be main and plane themselves (in place); the first pass over a large enough grid
// reads them where they are.
bool InverseRealFft(SourceLayerArrays stored, SourceLayerArrays storedPlanes, LayerArrays main, LayerArrays plane,
                    const TransformGeometry& g, int count);

// Stored layers of any type -> E complex values (real layers through the real FFT, and
// expanded).
bool ForwardComplexFft(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays spectrum,
                       const TransformGeometry& g, int count);
// Stored spectra (E complex values) -> E complex values, E times the samples.
bool InverseComplexFft(SourceLayerArrays spectra, LayerArrays work, const TransformGeometry& g, int count);
// Stored spectra (E complex values) -> main (E floats): the real parts of what
// InverseComplexFft gives, through the inverse real FFT of each spectrum folded onto its
// half; the plane (P complex values) is scratch. False for a grid without an axis.
bool InverseFoldedFft(SourceLayerArrays spectra, LayerArrays main, LayerArrays plane, const TransformGeometry& g,
                      int count);

// Stored real layers -> E orthonormal DCT-II coefficients.
bool ForwardDct(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays coefficients,
                const TransformGeometry& g, int count);
// Stored coefficients (E floats) -> the samples in `work`.
bool InverseDct(SourceLayerArrays coefficients, LayerArrays work, const TransformGeometry& g, int count);

// Stored real layers -> E block DCT coefficients, every 8-point block along every axis.
bool ForwardBlockDct(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays coefficients,
                     const TransformGeometry& g, int count);
// Stored block coefficients (E floats) -> the samples, cropped to the lattice's sizes and
// stored in `targetTypes` (unscaled) into `targets`.
bool InverseBlockDct(SourceLayerArrays coefficients, void* const targets[], const int16_t targetTypes[],
                     const TransformGeometry& g, int count);

// Stored real layers (or float coefficients) -> E coefficients of the true
// multi-dimensional Hartley transform; applied to the coefficients it gives E times the
// samples, so it serves both directions.
bool HartleyTransform(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays out,
                      const TransformGeometry& g, int count);
