#include "pipeline/nrrd_volume_pipeline.h"

#include "files/file_identity.h"
#include "formats/nrrd_teem_io.h"
#include "library/host_lattice.h"
#include "library/transform_sizes.h"

namespace cli {

bool RunNrrdVolumePipeline(const LibrarySession& session, const VolumeJob& job, const ChainSettings& settings,
                           int32_t kind, StepTimes* times, std::string* error) {
  if (!IsNrrdOutput(job.output)) {
    *error = job.output + ": an NRRD volume is written as .nrrd (attached header) or .nhdr (detached)";
    return false;
  }
  NrrdVolume volume;
  times->Start();
  // The sizes from the header first, so that a volume the transform cannot take is
  // refused before its data is read (standard input, read once, is checked after).
  const auto sizesTaken = [&] {
    std::string why;
    if (CheckTransformSizes(kind, volume.sizes(), &why)) return true;
    *error = job.input + ": sizes the transform cannot take (" + DescribeSizes(volume.sizes()) + " voxels: " + why + ")";
    return false;
  };
  const bool fromStream = job.input == kStandardStream;
  if (!fromStream && (!volume.ReadHeader(job.input, error) || !sizesTaken())) return false;
  if (!volume.Read(job.input, error) || !sizesTaken()) return false;
  times->Stop("read");

  OwnedSet restored;
  {
    float* layers[VX_LAYER_SLOTS] = {volume.samples().data(), nullptr, nullptr, nullptr};
    HostLattice lattice(volume.sizes(), volume.scales(), 0, layers);
    if (!RunFrequencyChain(session, &lattice.set, settings, job.spectra, job.input, &restored, times, error))
      return false;
  }
  if (!TakeFloatLayer(restored, 0, volume.sizes(), volume.samples().data(), error)) {
    *error = job.input + ": " + *error;
    return false;
  }
  restored.Reset();

  times->Start();
  if (!volume.Write(job.output, job.offset, error)) return false;
  times->Stop("write");
  return true;
}

}  // namespace cli
