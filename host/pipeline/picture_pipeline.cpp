#include "pipeline/picture_pipeline.h"

#include <cstring>

#include "formats/bmp_lattice_io.h"
#include "formats/picture_formats.h"
#include "library/host_lattice.h"
#include "library/transform_sizes.h"
#include "pipeline/memory_budget.h"

namespace cli {
namespace {

constexpr uint32_t kAllLayers = 15;
// Layer 4 of a picture is its alpha plane, in the lattice's fourth slot.
constexpr int kAlphaSlot = 3;
constexpr uint32_t kAlphaLayer = 1u << kAlphaSlot;

// The layers to transform: every colour layer for "all" (alpha only when named), else
// the ones asked for, which the picture must have.
bool ChooseLayers(uint32_t asked, bool alphaNamed, const Raster& picture, const std::string& input, uint32_t* chosen,
                  std::string* error) {
  const uint32_t present = ((1u << picture.ColourPlanes()) - 1) | (picture.alpha ? kAlphaLayer : 0u);
  if (asked == kAllLayers && !alphaNamed) asked = present & ~kAlphaLayer;
  if ((asked & ~present) == 0) {
    *chosen = asked;
    return true;
  }
  *error = input + ": layers " + DescribeLayers(asked & ~present) + " are not in this picture, which has " +
           (picture.colour ? "layers 1, 2, 3 (blue, green, red)" : "layer 1 (grey)") +
           (picture.alpha ? " and alpha, layer 4" : " and no alpha");
  return false;
}

// The raster's plane of lattice layer `k`: the colour planes, then alpha in slot 4.
int PlaneOfLayer(const Raster& picture, int k) {
  if (k == kAlphaSlot) return picture.alpha ? picture.ColourPlanes() : -1;
  return k < picture.ColourPlanes() ? k : -1;
}

bool CheckSizes(int64_t width, int64_t height, int64_t depth, int32_t kind, std::string* why) {
  const int64_t sizes[3] = {width, height, depth};
  std::string reason;
  if (CheckTransformSizes(kind, sizes, &reason)) return true;
  *why = "sizes the transform cannot take (" + std::to_string(sizes[0]) + " x " + std::to_string(sizes[1]) +
         (sizes[2] > 1 ? " x " + std::to_string(sizes[2]) : "") + " pixels: " + reason + ")";
  return false;
}

bool CheckSizes(const Raster& picture, int32_t kind, const std::string& input, std::string* error) {
  if (CheckSizes(picture.width, picture.height, picture.depth, kind, error)) return true;
  *error = input + ": " + *error;
  return false;
}

// Rough time to encode and write a picture, from its format's cost a sample.
double SaveSeconds(const PictureFormat& format, const Raster& picture) {
  const double samples = static_cast<double>(picture.PlaneSize()) * picture.PlaneCount();
  return samples * format.saveNanoseconds * 1e-9;
}

int SampleBytes(SampleType type) { return type == SampleType::U8 ? 1 : type == SampleType::U16 ? 2 : 4; }

// A colour spectrum picture (of several layers, in the colour style) into a format of grey
// pictures is refused before the transform runs.
bool CheckSpectrumShapes(const PictureJob& job, const ChainSettings& settings, uint32_t layers, std::string* error) {
  int shown = 0;
  for (int k = 0; k < 3; ++k) shown += (layers >> k) & 1u;
  if (settings.spectrumStyle != SpectrumStyle::Colour || shown < 2) return true;
  Raster colour;
  colour.colour = true;
  std::string why;
  for (const std::string* path : {&job.spectra.filtered, &job.spectra.transformed}) {
    const PictureFormat* format = FormatOfExtension(*path);
    if (format == nullptr || FormatHoldsShape(*format, colour, job.writing, &why)) continue;
    *error = *path + ": " + why + ", or give --spectrum-style grey";
    return false;
  }
  return true;
}

// The transformed layers' float results, owned by InverseTransform's lattice, and for
// --autoscale their common range.
struct Results {
  const float* layers[VX_LAYER_SLOTS] = {};
  float low = 0.0f, high = 0.0f;
};

bool GatherResults(const OwnedSet& restored, uint32_t layers, const Raster& picture, const ResultScaling& scaling,
                   Results* results, std::string* error) {
  const int64_t sizes[3] = {picture.width, picture.height, picture.depth};
  bool first = true;
  for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
    if ((layers & (1u << k)) == 0 || PlaneOfLayer(picture, k) < 0) continue;
    results->layers[k] = FloatLayerOf(restored, k, sizes, error);
    if (results->layers[k] == nullptr) return false;
    if (!scaling.autoscale) continue;  // only the stretch needs the results' range
    float l, h;
    SampleRange(results->layers[k], picture.PlaneSize(), &l, &h);
    results->low = first || l < results->low ? l : results->low;
    results->high = first || h > results->high ? h : results->high;
    first = false;
  }
  return true;
}

// Fits the results into `type`, straight into the picture's planes, and turns the other
// planes into `type` as they are.
void FitIntoPlanes(const Results& results, SampleType type, const ResultScaling& scaling, Raster* picture) {
  const size_t count = picture->PlaneSize();
  for (int k = 0; k < picture->PlaneCount(); ++k) {
    float* plane = picture->planes[static_cast<size_t>(k)].data();
    const float* result = k < picture->ColourPlanes() ? results.layers[k] : results.layers[kAlphaSlot];
    if (result != nullptr) FitResults(result, plane, count, picture->type, type, scaling, results.low, results.high);
    else ConvertSamples(plane, count, picture->type, type);
  }
  picture->type = type;
}

// Fits the results of a picture that stayed in bytes into its byte planes, which the
// host owns and no longer needs; the other planes stay as they were read.
void FitIntoBytes(const Results& results, const ResultScaling& scaling, LoadedPicture* picture) {
  const size_t count = picture->raster.PlaneSize();
  for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
    const int plane = PlaneOfLayer(picture->raster, k);
    if (results.layers[k] != nullptr && plane >= 0)
      FitResultsToBytes(results.layers[k], picture->bytes[plane], count, SampleType::U8, scaling, results.low,
                        results.high);
  }
}

// The three planes of a bitmap from a picture in bytes: a grey one three times.
void BitmapPlanes(const LoadedPicture& picture, const uint8_t* planes[3]) {
  for (int k = 0; k < 3; ++k) planes[k] = picture.bytes[picture.raster.colour ? k : 0];
}

// Runs the chain on the chosen planes, handed in as layers that stay the picture's: its
// bytes when it kept them, else its float planes.
bool TransformPlanes(const LibrarySession& session, const PictureJob& job, const ChainSettings& settings,
                     uint32_t layers, LoadedPicture* loaded, OwnedSet* restored, StepTimes* times,
                     std::string* error) {
  Raster& picture = loaded->raster;
  double spacing[2] = {1.0, 1.0};
  if (settings.physicalUnits && !PixelSpacing(picture.metadata, spacing)) {
    *error = job.input + ": --units physical needs the picture's spacing (its resolution), and it has none";
    return false;
  }
  if (settings.physicalUnits && picture.depth > 1 && !settings.perSlice) {
    *error = job.input + ": a stack gives no spacing between its pages: filter it --per-slice in physical units";
    return false;
  }
  const int64_t sizes[3] = {picture.width, picture.height, picture.depth};
  const float scales[3] = {static_cast<float>(spacing[0]), static_cast<float>(spacing[1]), 1.0f};
  const int32_t imageFlag = picture.depth == 1 ? 1 : 0;
  float* planes[VX_LAYER_SLOTS] = {};
  uint8_t* bytes[VX_LAYER_SLOTS] = {};
  for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
    const int plane = PlaneOfLayer(picture, k);
    if ((layers & (1u << k)) == 0 || plane < 0) continue;
    if (loaded->InBytes()) bytes[k] = loaded->bytes[plane];
    else planes[k] = picture.planes[static_cast<size_t>(plane)].data();
  }
  HostLattice lattice = loaded->InBytes() ? HostLattice(sizes, scales, imageFlag, bytes)
                                          : HostLattice(sizes, scales, imageFlag, planes);
  return RunFrequencyChain(session, &lattice.set, settings, job.spectra, job.input, restored, times, error);
}

}  // namespace

namespace {

// The check of a picture's sides before it is decoded: sides the transform takes, and the
// job's estimated peak out of the run's memory, held in `reservation`.
GeometryCheck JobCheck(const PictureJob& job, const ChainSettings& settings, const ForwardSetup& forward,
                       MemoryReservation* reservation) {
  return [&job, &settings, forward, reservation](const PictureGeometry& geometry, std::string* why) {
    PictureWork work;
    work.kind = forward.kind;
    work.layerMask = forward.layerMask;
    work.pad = settings.pad;
    work.outputSampleBytes = SampleBytes(job.result.typeGiven        ? job.result.type
                                         : geometry.sampleBytes == 1 ? SampleType::U8
                                         : geometry.sampleBytes == 2 ? SampleType::U16
                                                                     : SampleType::F32);
    return CheckSizes(geometry.width, geometry.height, geometry.depth, forward.kind, why) &&
           reservation->Take(EstimatePicturePeak(geometry, work), why);
  };
}

// What a header would have said of a picture already in memory.
PictureGeometry GeometryOf(const Raster& picture) {
  PictureGeometry geometry;
  geometry.width = picture.width;
  geometry.height = picture.height;
  geometry.depth = picture.depth;
  geometry.colour = picture.colour;
  geometry.alpha = picture.alpha;
  geometry.sampleBytes = SampleBytes(picture.type);
  return geometry;
}

bool ReadForward(const ChainSettings& settings, ForwardSetup* forward, std::string* error) {
  if (ReadForwardSetup(settings.forward, forward)) return true;
  *error = "the ForwardTransform settings block is not 8 bytes of settings";
  return false;
}

// Everything after the reading: the checks of what the job asks of the picture, the
// chain and the fitting into the output's type.
bool ChainAndFit(const LibrarySession& session, const PictureJob& job, const ChainSettings& settings,
                 const ForwardSetup& forward, StepTimes* times, FittedPicture* fitted, std::string* error,
                 JobFailure& kind) {
  const PictureFormat& format = *job.format;
  LoadedPicture& loaded = fitted->loaded;
  Raster& picture = loaded.raster;  // its planes are empty while the picture is in bytes
  uint32_t layers = 0;
  const SampleType type = job.result.typeGiven ? job.result.type : picture.type;
  std::string why;
  kind = JobFailure::Usage;
  if (!FormatHoldsType(format, type, &why)) {
    *error = job.output + ": " + why + (job.result.typeGiven ? "" : ", the input's type (see --output-type)");
    return false;
  }
  if (!FormatHoldsShape(format, picture, job.writing, &why)) {
    *error = job.output + ": " + why;
    return false;
  }
  if (!ChooseLayers(forward.layerMask, job.alphaNamed, picture, job.input, &layers, error) ||
      !CheckSpectrumShapes(job, settings, layers, error))
    return false;
  kind = JobFailure::Work;
  if (!CheckSizes(picture, forward.kind, job.input, error)) return false;

  OwnedSet restored;
  Results results;
  times->ExpectLater(SaveSeconds(format, picture));
  if (!TransformPlanes(session, job, settings, layers, &loaded, &restored, times, error)) return false;
  if (!GatherResults(restored, layers, picture, job.result.scaling, &results, error)) {
    *error = job.input + ": " + *error;
    return false;
  }
  // A bitmap (which holds only u8) from a picture in bytes never needs float planes.
  fitted->inBytes = loaded.InBytes() && format.fromBytes;
  if (fitted->inBytes) {
    FitIntoBytes(results, job.result.scaling, &loaded);
    BitmapPlanes(loaded, fitted->bytePlanes);
  } else {
    loaded.ToFloatPlanes();
    FitIntoPlanes(results, type, job.result.scaling, &picture);
    if (picture.alpha && !format.alpha) {  // --drop-alpha, which FormatHoldsShape checked
      picture.planes.pop_back();
      picture.alpha = false;
    }
  }
  return true;
}

}  // namespace

bool ComputePicture(const LibrarySession& session, const PictureJob& job, const ChainSettings& settings,
                    StepTimes* times, FittedPicture* fitted, std::string* error, JobFailure* failure) {
  JobFailure ignored;
  JobFailure& kind = failure != nullptr ? *failure : ignored;
  kind = JobFailure::Work;
  ForwardSetup forward;
  if (!ReadForward(settings, &forward, error)) return false;
  // From the header, before any pixel is decoded; the reservation is held until the
  // result is let go.
  fitted->reservation = std::make_unique<MemoryReservation>(job.budget);
  times->Start();
  if (!ReadPicture(session, job.input, JobCheck(job, settings, forward, fitted->reservation.get()), &fitted->loaded,
                   error))
    return false;
  times->Stop("load");
  return ChainAndFit(session, job, settings, forward, times, fitted, error, kind);
}

bool ComputeLoadedPicture(const LibrarySession& session, const PictureJob& job, const ChainSettings& settings,
                          StepTimes* times, FittedPicture* fitted, std::string* error, JobFailure* failure) {
  JobFailure ignored;
  JobFailure& kind = failure != nullptr ? *failure : ignored;
  kind = JobFailure::Work;
  ForwardSetup forward;
  if (!ReadForward(settings, &forward, error)) return false;
  fitted->reservation = std::make_unique<MemoryReservation>(job.budget);
  if (!JobCheck(job, settings, forward, fitted->reservation.get())(GeometryOf(fitted->loaded.raster), error)) {
    *error = job.input + ": " + *error;
    return false;
  }
  return ChainAndFit(session, job, settings, forward, times, fitted, error, kind);
}

bool SaveFittedPicture(const LibrarySession& session, const PictureJob& job, const FittedPicture& fitted,
                       StepTimes* times, std::string* error) {
  const Raster& picture = fitted.loaded.raster;
  times->Start();
  if (fitted.inBytes ? !WriteBmpBytes(session, picture.width, picture.height, fitted.bytePlanes, job.output, error)
                     : !WritePicture(session, picture, *job.format, job.writing, job.output, error))
    return false;
  times->Stop("save");
  return true;
}

bool RunPicturePipeline(const LibrarySession& session, const PictureJob& job, const ChainSettings& settings,
                        StepTimes* times, std::string* error, JobFailure* failure) {
  FittedPicture fitted;
  return ComputePicture(session, job, settings, times, &fitted, error, failure) &&
         SaveFittedPicture(session, job, fitted, times, error);
}

}  // namespace cli
