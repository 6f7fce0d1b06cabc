/*
 * Takes one picture from file to file: loads it, sends its chosen colour planes through the
 * frequency chain and saves the result. One Raster travels the whole way; its planes are lent to
 * the chain as input and later overwritten with the fitted results. The checks of type, shape,
 * layers and sizes stand between loading and transforming, so a job that fails them costs no
 * transform. The first step to fail ends the run with false.
 */
#include "picture_pipeline.h"

#include <cstring>

#include "float_lattice.h"
#include "options.h"
#include "picture_formats.h"
#include "transform_sizes.h"

namespace cli {
namespace {

// Four layer bits, 1 + 2 + 4 + 8. ChooseLayers takes it to mean whatever colour layers exist, so a
// grey picture accepts it.
constexpr uint32_t kAllLayers = 15;

// The layers to transform: every colour layer for "all", else the ones asked for, which
// the picture must have.
bool ChooseLayers(uint32_t asked, const Raster& picture, const std::string& input, uint32_t* chosen,
                  std::string* error) {
  // Three colour planes give (1 << 3) - 1 = 7, one gives 1. Asking for 5 on a grey picture leaves
  // 5 & ~1 = 4, so the message names layer 3.
  const uint32_t present = (1u << picture.ColourPlanes()) - 1;
  if (asked == kAllLayers) asked = present;
  if ((asked & ~present) == 0) {
    *chosen = asked;
    return true;
  }
  *error = input + ": layers " + DescribeLayers(asked & ~present) + " are not in this picture, which has " +
           (picture.colour ? "layers 1, 2, 3 (blue, green, red)" : "layer 1 (grey)") +
           (picture.alpha ? "; alpha is carried through unchanged" : "");
  return false;
}

bool CheckSizes(const Raster& picture, int32_t kind, const std::string& input, std::string* error) {
  const int64_t sizes[3] = {picture.width, picture.height, picture.depth};
  std::string why;
  if (CheckTransformSizes(kind, sizes, &why)) return true;
  *error = input + ": sizes the transform cannot take (" + std::to_string(sizes[0]) + " x " +
           std::to_string(sizes[1]) + (sizes[2] > 1 ? " x " + std::to_string(sizes[2]) : "") + " pixels: " + why + ")";
  return false;
}

// Fits the inverse transform's float layers into `type`, straight into the picture's
// planes, and turns the other planes into `type` as they are.
bool TakeResults(const OwnedSet& restored, uint32_t layers, SampleType type, const ResultScaling& scaling,
                 Raster* picture, std::string* error) {
  const int64_t sizes[3] = {picture->width, picture->height, picture->depth};
  const size_t count = picture->PlaneSize();
  const float* results[VX_LAYER_SLOTS] = {};
  float low = 0.0f, high = 0.0f;
  bool first = true;
  // The range is gathered over all transformed layers before any is fitted, so that they share one
  // stretch: layers spanning -2 to 5 and 0 to 9 give -2 to 9. A missing result also returns here,
  // while the picture's planes are still untouched.
  for (int k = 0; k < picture->ColourPlanes(); ++k) {
    if ((layers & (1u << k)) == 0) continue;
    results[k] = FloatLayerOf(restored, k, sizes, error);
    if (results[k] == nullptr) return false;
    if (!scaling.autoscale) continue;  // only the stretch needs the results' range
    float l, h;
    SampleRange(results[k], count, &l, &h);
    low = first || l < low ? l : low;
    high = first || h > high ? h : high;
    first = false;
  }
  // Planes past the colour ones, and colour planes whose result stayed null, are only converted.
  for (int k = 0; k < picture->PlaneCount(); ++k) {
    float* plane = picture->planes[static_cast<size_t>(k)].data();
    const bool transformed = k < picture->ColourPlanes() && results[k] != nullptr;
    if (transformed) FitResults(results[k], plane, count, picture->type, type, scaling, low, high);
    else ConvertSamples(plane, count, picture->type, type);
  }
  // Set after the loop, because each plane's conversion still needs the old type as its source.
  picture->type = type;
  return true;
}

// Runs the chain on the chosen planes, handed in as float layers that stay the picture's.
bool TransformPlanes(const LibrarySession& session, const PictureJob& job, const ChainSettings& settings,
                     uint32_t layers, Raster* picture, OwnedSet* restored, StepTimes* times, std::string* error) {
  const int64_t sizes[3] = {picture->width, picture->height, picture->depth};
  const float scales[3] = {1.0f, 1.0f, 1.0f};
  float* planes[VX_LAYER_SLOTS] = {};
  for (int k = 0; k < picture->ColourPlanes(); ++k)
    if ((layers & (1u << k)) != 0) planes[k] = picture->planes[static_cast<size_t>(k)].data();
  // The lattice is given pointers into the picture, so the picture's planes must not be resized
  // while the chain runs.
  FloatLattice lattice(sizes, scales, picture->depth == 1 ? 1 : 0, planes);
  return RunFrequencyChain(session, &lattice.set, settings, job.spectra, job.input, restored, times, error);
}

}  // namespace

bool RunPicturePipeline(const LibrarySession& session, const PictureJob& job, const ChainSettings& settings,
                        StepTimes* times, std::string* error) {
  ForwardSetup forward;
  if (!ReadForwardSetup(settings.forward, &forward)) {
    *error = "the ForwardTransform settings block is not 8 bytes of settings";
    return false;
  }
  const PictureFormat format = job.format;
  Raster picture;
  times->Start();
  if (!ReadPicture(session, job.input, &picture, error)) return false;
  times->Stop("load");

  uint32_t layers = 0;
  const SampleType type = job.result.typeGiven ? job.result.type : picture.type;
  std::string why;
  if (!FormatHoldsType(format, type, &why)) {
    *error = job.output + ": " + why + (job.result.typeGiven ? "" : ", the input's type (see --output-type)");
    return false;
  }
  if (!FormatHoldsShape(format, picture, &why)) {
    *error = job.output + ": " + why;
    return false;
  }
  // Sizes are checked only once the layers are accepted, so error keeps the message of the first
  // check that failed.
  if (!ChooseLayers(forward.layerMask, picture, job.input, &layers, error) ||
      !CheckSizes(picture, forward.kind, job.input, error))
    return false;

  OwnedSet restored;
  if (!TransformPlanes(session, job, settings, layers, &picture, &restored, times, error)) return false;
  if (!TakeResults(restored, layers, type, job.result.scaling, &picture, error)) {
    *error = job.input + ": " + *error;
    return false;
  }
  // The fitted samples now live in the picture, so the float results need not be held during the
  // save.
  restored.Reset();

  times->Start();
  if (!WritePicture(session, picture, format, job.output, error)) return false;
  times->Stop("save");
  return true;
}

}  // namespace cli
