// A large picture is previewed on a copy reduced by a whole factor, each pixel the mean of
// a square of the picture's pixels, so that every change still updates at once; saving
// runs the full picture. A frequency of f cycles per pixel of the picture is k f cycles
// per pixel of a copy reduced k times, so the preview's settings are the page's, in the
// copy's units.
#pragma once

#include <cstdint>

#include "filtering/filter_request.h"
#include "formats/raster.h"

namespace cli {

// The longest side a picture is previewed at.
constexpr int64_t kLongestPreviewSide = 2048;

// The smallest whole factor that brings both sides within `longest`: 1 for a picture that
// fits.
int PreviewReduction(int64_t width, int64_t height, int64_t longest = kLongestPreviewSide);

// The picture reduced `factor` times along x and y (each page of a stack alike), in float
// planes of the picture's sample type: each pixel the mean of its square, the squares at
// the far edges holding what is left. Its spacing is the picture's times the factor.
Raster ReducePicture(const Raster& picture, int factor);

// The request that filters a copy reduced `factor` times as `request` filters the
// picture: frequencies per pixel (bands, sigmas, notches) times the factor. A band in
// physical units stays, as the copy's spacing grew by the factor; a band in the Filter
// module's units becomes its fractions, which the units' whole numbers could not hold.
FilterRequest ReducedRequest(const FilterRequest& request, int32_t kind, int factor);

}  // namespace cli
