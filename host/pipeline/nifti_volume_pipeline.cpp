#include "pipeline/nifti_volume_pipeline.h"

#include "formats/nifti_io.h"
#include "formats/volume_io.h"
#include "library/host_lattice.h"
#include "library/transform_sizes.h"
#include "pipeline/memory_budget.h"

namespace cli {

bool RunNiftiVolumePipeline(const LibrarySession& session, const VolumeJob& job, const ChainSettings& settings,
                            int32_t kind, StepTimes* times, std::string* error) {
  if (!IsNiftiPath(job.output)) {
    *error = job.output + ": a NIfTI volume is written as .nii, .nii.gz, or .hdr with its .img";
    return false;
  }
  NiftiVolume volume;
  times->Start();
  // The sizes, the transform's grid and the memory are checked from the header before
  // the library reads a voxel (a small .nii.gz can declare a large volume).
  if (!volume.ReadHeader(job.input, error)) return false;
  std::string why;
  if (!CheckTransformSizes(kind, volume.sizes(), &why)) {
    *error =
        job.input + ": sizes the transform cannot take (" + DescribeSizes(volume.sizes()) + " voxels: " + why + ")";
    return false;
  }
  const uint64_t peak = EstimateVolumePeak(volume.sizes(), volume.volumes(), volume.storedBytes(), kind);
  if (!CheckVolumeMemory(job.memoryLimit, peak, job.input, error) || !volume.Read(error)) return false;
  times->Stop("read");

  // A series is filtered volume by volume, each on the grid of one volume.
  const auto count = static_cast<size_t>(volume.sizes()[0] * volume.sizes()[1] * volume.sizes()[2]);
  for (int64_t t = 0; t < volume.volumes(); ++t) {
    float* samples = volume.samples().data() + static_cast<size_t>(t) * count;
    OwnedSet restored;
    {
      float* layers[VX_LAYER_SLOTS] = {samples, nullptr, nullptr, nullptr};
      HostLattice lattice(volume.sizes(), volume.scales(), 0, layers);
      if (!RunFrequencyChain(session, &lattice.set, settings, job.spectra, job.input, &restored, times, error))
        return false;
    }
    if (!TakeFloatLayer(restored, 0, volume.sizes(), samples, error)) {
      *error = job.input + ": " + *error;
      return false;
    }
  }

  times->Start();
  if (!volume.Write(job.output, job.offset, error)) return false;
  times->Stop("write");
  return true;
}

}  // namespace cli
