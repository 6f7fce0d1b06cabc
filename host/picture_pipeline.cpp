#include "picture_pipeline.h"

#include <cstring>

#include "bitmap_probe.h"
#include "host_setup.h"
#include "input_staging.h"
#include "lattice_saving.h"
#include "transform_sizes.h"

namespace cli {
namespace {

// `path` is where the picture is read, `name` the input as given.
bool CheckInput(const std::string& name, const std::string& path, int32_t kind, std::string* error) {
  const BitmapProbe probe = ProbeBitmap(path);
  if (probe.problem != BitmapProblem::None) {
    *error = name + ": " + DescribeProblem(probe);
    return false;
  }
  const int64_t sizes[3] = {probe.info.width, probe.info.height, 1};
  std::string why;
  if (!CheckTransformSizes(kind, sizes, &why)) {
    *error = name + ": sizes the transform cannot take (" + std::to_string(sizes[0]) + " x " +
             std::to_string(sizes[1]) + " pixels: " + why + ")";
    return false;
  }
  return true;
}

// The inverse transform's lattice, with every colour layer it did not restore taken
// from the loaded picture.
LatticeRecord PictureToSave(const OwnedSet& restored, const OwnedSet& loaded) {
  LatticeRecord result;
  LatticeRecord original;
  std::memcpy(&result, restored.FirstRecord(), sizeof result);
  std::memcpy(&original, loaded.FirstRecord(), sizeof original);
  void* layers[VX_LAYER_SLOTS];
  int16_t types[VX_LAYER_SLOTS];
  std::memcpy(layers, result.layers, sizeof layers);
  std::memcpy(types, result.layerTypes, sizeof types);
  for (int k = 0; k < 3; ++k) {
    if (layers[k] != nullptr) continue;
    layers[k] = original.layers[k];
    types[k] = original.layerTypes[k];
  }
  std::memcpy(result.layers, layers, sizeof layers);
  std::memcpy(result.layerTypes, types, sizeof types);
  return result;
}

}  // namespace

bool RunPicturePipeline(const LibrarySession& session, const PictureJob& job, const ChainSettings& settings,
                        StepTimes* times, std::string* error) {
  ForwardSetup forward;
  if (!ReadForwardSetup(settings.forward, &forward)) {
    *error = "the ForwardTransform settings block is not 8 bytes of settings";
    return false;
  }
  times->Start("load");
  StagedInput staged;
  if (!staged.Stage(job.input, error) || !CheckInput(job.input, staged.path(), forward.kind, error)) return false;

  HostSetup<FilePathSetup> loaderSetup;
  if (!SetPath(loaderSetup, staged.path())) {
    *error = job.input + ": cannot open (the path must be 1 to " + std::to_string(VX_FILE_PATH_BYTES - 1) +
             " characters)";
    return false;
  }
  OwnedSet loaded;
  if (!RunStep(session, ModuleId::Loader, &loaderSetup.block, nullptr, DATA_LATTICE, job.input, &loaded, error))
    return false;
  times->Stop();

  OwnedSet restored;
  if (!RunFrequencyChain(session, loaded.get(), settings, job.spectra, job.input, &restored, times, error))
    return false;

  times->Start("save");
  if (!SaveLattice(session, PictureToSave(restored, loaded), job.output, error)) return false;
  times->Stop();
  return true;
}

}  // namespace cli
