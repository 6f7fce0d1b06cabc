/*
 * Turns a mask picture into one gain per grid position of a spectrum plane. The pixels become
 * values from 0 to 1, are compared with a fresh drawing of the same record, and go through
 * DisplayedIndex from picture order to grid order; for two transform kinds each gain is then
 * joined with its mirror's. The outputs are touched only after the last failure return.
 */
#include "pipeline/painted_mask.h"

#include <algorithm>
#include <cstdlib>

#include "formats/picture_formats.h"
#include "library/record_kinds.h"

namespace cli {
namespace {

// The grey level 0 ... 255 of the drawn spectrum's channel c (file order R, G, B).
int DrawnLevel(const Picture& drawn, size_t i, int c) {
  return c == 0 ? drawn.red[i] : c == 1 ? drawn.green[i] : drawn.blue[i];
}

}  // namespace

bool ReadSpectrumMask(const LibrarySession& session, const std::string& path, const FrequencyRecord& record,
                      SpectrumStyle style, const SpectrumScaling& scaling, const std::string& subject,
                      std::vector<float>* gains, bool* painted, std::string* error) {
  const int64_t width = record.sizes[0], height = record.sizes[1];
  const auto mismatch = [&](int64_t w, int64_t h, int64_t d) {
    return "the mask is " + std::to_string(w) + " x " + std::to_string(h) + (d > 1 ? " x " + std::to_string(d) : "") +
           " pixels, but the spectrum of " + subject + " is " + std::to_string(width) + " x " + std::to_string(height) +
           " (paint on the --spectrum picture of the same job)";
  };
  // A mask of other sides is refused from its header, before its pixels are decoded.
  const GeometryCheck sameSides = [&](const PictureGeometry& geometry, std::string* why) {
    if (geometry.width == width && geometry.height == height && geometry.depth == 1) return true;
    *why = mismatch(geometry.width, geometry.height, geometry.depth);
    return false;
  };
  LoadedPicture loaded;
  if (!ReadPicture(session, path, sameSides, &loaded, error)) return false;
  loaded.ToFloatPlanes();
  const Raster& mask = loaded.raster;
  // Checked again on the decoded raster, because the loops below index every channel by the
  // record's width and height.
  if (mask.width != width || mask.height != height || mask.depth != 1) {
    *error = path + ": " + mismatch(mask.width, mask.height, mask.depth);
    return false;
  }
  const size_t count = static_cast<size_t>(width * height);
  const int channels = mask.colour ? 3 : 1;
  const auto full = static_cast<float>(FullScale(mask.type));
  std::vector<float> value(count, 0.0f);
  for (int c = 0; c < channels; ++c) {
    const std::vector<float>& channel = mask.FileChannel(c);
    // The largest channel wins: an 8-bit pixel of 0, 51, 102 gives 102 / 255 = 0.4, and pure red
    // passes as fully as white.
    for (size_t i = 0; i < count; ++i) value[i] = std::max(value[i], std::clamp(channel[i] / full, 0.0f, 1.0f));
  }
  // A painted copy of the spectrum picture: most pixels are the drawn spectrum's own.
  Picture drawn;
  std::vector<bool> own(count, false);
  size_t owned = 0;
  // If the drawing fails, own stays all false and the mask is read by its plain levels.
  if (mask.type == SampleType::U8 && DrawSpectrum(record, style, scaling, &drawn, error)) {
    for (size_t i = 0; i < count; ++i) {
      bool same = true;
      for (int c = 0; c < 3 && same; ++c)
        same = std::abs(static_cast<int>(mask.FileChannel(channels == 3 ? c : 0)[i]) - DrawnLevel(drawn, i, c)) <= 2;
      own[i] = same;
      owned += same ? 1 : 0;
    }
  }
  // A failed drawing is no failure of the mask, so its message must not outlive a true return.
  error->clear();
  *painted = 2 * owned > count;
  gains->assign(count, 1.0f);
  const bool centred = record.transformKind == kRecordFft || record.transformKind == kRecordFht;
  for (int64_t y = 0; y < height; ++y)
    for (int64_t x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(x + width * y);
      (*gains)[static_cast<size_t>(DisplayedIndex(record, x, y))] = *painted && own[i] ? 1.0f : value[i];
    }
  if (!centred) return true;
  // The smaller of each position's gain and its mirror's, (N - k) mod N along both axes.
  std::vector<float> symmetric(*gains);
  for (int64_t ky = 0; ky < height; ++ky)
    for (int64_t kx = 0; kx < width; ++kx) {
      // The outer remainder keeps index 0 on itself: with width 8, kx 3 pairs with 5, and 0 gives
      // 8 % 8 = 0 instead of running past the row.
      const size_t mirror = static_cast<size_t>((width - kx) % width + width * ((height - ky) % height));
      const size_t k = static_cast<size_t>(kx + width * ky);
      symmetric[k] = std::min((*gains)[k], (*gains)[mirror]);
    }
  *gains = std::move(symmetric);
  return true;
}

}  // namespace cli
