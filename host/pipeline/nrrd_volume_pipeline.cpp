#include "pipeline/nrrd_volume_pipeline.h"

#include <filesystem>

#include "files/file_identity.h"
#include "files/output_collisions.h"
#include "formats/nrrd_teem_io.h"
#include "library/transform_sizes.h"
#include "pipeline/memory_budget.h"
#include "pipeline/volume_series.h"

namespace cli {
namespace {

// Where a header's relative data files are: beside a header in a file, in the working
// directory for a header that came from a stream (never in the host's staging folder).
std::string DataFolder(const std::string& input, bool staged) {
  std::error_code code;
  if (staged) return std::filesystem::current_path(code).string();
  const std::string folder = std::filesystem::path(input).parent_path().string();
  return folder.empty() ? "." : folder;
}

// Every file the job reads (the header and its data files) against every file it writes
// (the result's header, its data file and the spectra).
bool CheckFilesApart(const VolumeJob& job, const NrrdVolume& volume, std::string* error) {
  std::vector<std::string> inputs = {job.input};
  inputs.insert(inputs.end(), volume.dataFiles().begin(), volume.dataFiles().end());
  PlannedResults results;
  results.files = volume.ResultFiles(job.output);
  for (const std::string* file :
       {&job.spectra.gain, &job.spectra.data, &job.spectra.transformed, &job.spectra.filtered})
    if (!file->empty()) results.files.push_back(*file);
  return CheckResultsApart(inputs, results, error);
}

}  // namespace

bool ScreenNrrdVolumeFiles(const VolumeJob& job, std::string* error) {
  if (job.input == kStandardStream || IdentifyFile(job.input, true).kind != FileKind::Regular) return true;
  NrrdVolume volume;
  std::string ignored;  // a header that does not pass is refused when the job runs
  return !volume.ReadHeader(job.input, job.input, DataFolder(job.input, false), &ignored) ||
         CheckFilesApart(job, volume, error);
}

bool RunNrrdVolumePipeline(const LibrarySession& session, const VolumeJob& job, const std::string& readPath,
                           const ChainSettings& settings, int32_t kind, StepTimes* times, std::string* error) {
  if (!IsNrrdOutput(job.output)) {
    *error = job.output + ": an NRRD volume is written as .nrrd (attached header) or .nhdr (detached)";
    return false;
  }
  NrrdVolume volume;
  times->Start();
  // The header is screened and its sizes checked before teem reads anything, so that a
  // volume the transform cannot take is refused before its data is read.
  if (!volume.ReadHeader(readPath, job.input, DataFolder(job.input, readPath != job.input), error)) return false;
  std::string why;
  if (!CheckTransformSizes(kind, volume.sizes(), &why)) {
    *error = job.input + ": sizes the transform cannot take (" + DescribeSizes(volume.sizes()) + " voxels: " + why + ")";
    return false;
  }
  const uint64_t peak = EstimateVolumePeak(volume.sizes(), volume.volumes(), volume.storedBytes(), kind);
  if (!CheckVolumeMemory(job.memoryLimit, peak, job.input, error) || !CheckFilesApart(job, volume, error) ||
      !volume.Read(error))
    return false;
  times->Stop("read");
  if (settings.physicalUnits && !volume.SpacingKnown()) {
    *error = job.input + ": --units physical needs the spacing of every axis (spacings or space directions), and "
                         "the header gives none for some";
    return false;
  }

  if (!FilterVolumeSeries(session, volume.sizes(), volume.scales(), volume.volumes(), volume.samples().data(), settings,
                          job.spectra, job.input, times, error))
    return false;

  times->Start();
  if (!volume.Write(job.output, job.offset, error)) return false;
  times->Stop("write");
  return true;
}

}  // namespace cli
