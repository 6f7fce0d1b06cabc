/*
 * Carries one volume from input file to output file in a single NiftiVolume. FilterVolumeSeries
 * gets a pointer to its samples and Write takes only the path and offset, so the filtered values
 * travel back through that buffer. Any failing step returns at once, so Write is reached only
 * after the whole series is filtered.
 */
#include "pipeline/nifti_volume_pipeline.h"

#include "formats/nifti_io.h"
#include "formats/volume_io.h"
#include "library/transform_sizes.h"
#include "pipeline/memory_budget.h"
#include "pipeline/volume_series.h"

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
  // The order of the two tests matters: Read runs only when the peak fits job.memoryLimit, so a
  // volume that is too large is refused before its samples are loaded.
  if (!CheckVolumeMemory(job.memoryLimit, peak, job.input, error) || !volume.Read(error)) return false;
  times->Stop("read");

  if (!FilterVolumeSeries(session, volume.sizes(), volume.scales(), volume.volumes(), volume.samples().data(), settings,
                          job.spectra, job.input, times, error))
    return false;

  times->Start();
  if (!volume.Write(job.output, job.offset, error)) return false;
  times->Stop("write");
  return true;
}

}  // namespace cli
