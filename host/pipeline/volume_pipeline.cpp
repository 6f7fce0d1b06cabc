#include "pipeline/volume_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "files/file_bytes.h"
#include "files/input_staging.h"
#include "formats/nifti_io.h"
#include "formats/rounding.h"
#include "library/host_lattice.h"
#include "library/host_sets.h"
#include "library/transform_sizes.h"
#include "pipeline/nifti_volume_pipeline.h"
#include "pipeline/nrrd_volume_pipeline.h"

namespace cli {
namespace {

constexpr int32_t kUnsignedOffset = 32768;

// The reader's messages name the file it read, which for a stream is the host's copy.
std::string NamingTheInput(const std::string& message, const std::string& read, const std::string& input) {
  if (read == input || message.compare(0, read.size(), read) != 0) return message;
  return input + message.substr(read.size());
}

bool CheckVolumeSizes(const VolumeJob& job, const Volume& volume, int32_t kind, std::string* error) {
  std::string why;
  const bool unitAxis = std::min({volume.sizes[0], volume.sizes[1], volume.sizes[2]}) < 2;
  if (unitAxis) why = "every axis needs 2 voxels or more; Lattice2Volume takes no unit axis";
  if (!unitAxis && CheckTransformSizes(kind, volume.sizes, &why)) return true;
  *error = job.input + ": sizes the transform cannot take (" + DescribeSizes(volume.sizes) + " voxels: " + why + ")";
  return false;
}

// As much of the content as the record's text field holds, cut between characters: a
// byte that continues a UTF-8 sequence is never the first one left out.
std::string ContentForRecord(const std::string& content) {
  size_t length = std::min<size_t>(content.size(), VX_TEXT_FIELD - 1);
  while (length < content.size() && length > 0 && (static_cast<unsigned char>(content[length]) & 0xC0) == 0x80)
    --length;
  return content.substr(0, length);
}

// The volume record as the host hands it in: the samples and header stay with the host.
struct HostVolume {
  VolumeRecord record{};
  DataItem item{};
  DataSet set{};
  HostVolume(const Volume& volume, int16_t* samples) {
    const int16_t sizes[3] = {static_cast<int16_t>(volume.sizes[0]), static_cast<int16_t>(volume.sizes[1]),
                              static_cast<int16_t>(volume.sizes[2])};
    std::memcpy(record.sizes, sizes, sizeof sizes);
    const float scales[3] = {static_cast<float>(volume.spacings[0]), static_cast<float>(volume.spacings[1]),
                             static_cast<float>(volume.spacings[2])};
    std::memcpy(record.scales, scales, sizeof scales);
    const std::string text = ContentForRecord(volume.content);
    std::memcpy(record.text1, text.data(), text.size());
    record.voxels = samples;
    MakeOneItemSet(DATA_VOLUME, &record, sizeof record, &item, &set);
  }
  HostVolume(const HostVolume&) = delete;
  HostVolume& operator=(const HostVolume&) = delete;
};

// A headerless file named without --size, or a missing one, is told apart from a
// broken NRRD before any reader runs.
bool CheckNrrdInput(const std::string& input, std::string* error) {
  if (input == kStandardStream || LooksLikeNrrd(input)) return true;
  std::error_code code;
  *error = input + (std::filesystem::exists(input, code)
                        ? ": not an NRRD file (give --size X,Y,Z for headerless raw data)"
                        : ": cannot open (no such file)");
  return false;
}

// The sizes first, so that a volume the transform cannot take is refused before any of
// its data is read.
bool ReadVolume(const VolumeJob& job, const std::string& path, int32_t kind, Volume* volume, std::string* error) {
  if (job.raw) {
    Volume shape;
    std::copy(job.rawSizes, job.rawSizes + 3, shape.sizes);
    return CheckVolumeSizes(job, shape, kind, error) && ReadRaw(path, job.rawSizes, job.rawType, volume, error);
  }
  if (!CheckNrrdInput(path, error)) return false;
  NrrdHeader header;
  Volume shape;
  if (!ReadNrrdHeader(path, &header, error)) return false;
  std::copy(header.sizes, header.sizes + 3, shape.sizes);
  return CheckVolumeSizes(job, shape, kind, error) && ReadNrrd(path, volume, error);
}

// A spacing as the record carries it (single precision) loses digits, and a large one
// becomes infinite: where the result's spacing is the input's, rounded, the input's own
// value is written.
double ResultSpacing(double input, float returned) {
  const float handedIn = static_cast<float>(input);
  const bool same = (std::isnan(input) && std::isnan(returned)) || handedIn == returned;
  return same ? input : static_cast<double>(returned);
}

// Takes the processed voxels and header fields out of Lattice2Volume's record.
bool TakeResult(const OwnedSet& converted, const Volume& input, bool offset, Volume* output, std::string* error) {
  VolumeRecord record;
  std::memcpy(&record, converted.FirstRecord(), sizeof record);
  int16_t sizes[3];
  float scales[3];
  std::memcpy(sizes, record.sizes, sizeof sizes);
  std::memcpy(scales, record.scales, sizeof scales);
  const int16_t* voxels = record.voxels;
  for (int axis = 0; axis < 3; ++axis) {
    if (sizes[axis] != input.sizes[axis] || voxels == nullptr) {
      *error = "Lattice2Volume returned a volume of another shape";
      return false;
    }
    output->sizes[axis] = sizes[axis];
    output->spacings[axis] = ResultSpacing(input.spacings[axis], scales[axis]);
  }
  record.text1[VX_TEXT_FIELD - 1] = '\0';
  // The record holds only the start of a long content: when that came back unchanged the
  // whole of it is written.
  output->content = record.text1 == ContentForRecord(input.content) ? input.content : std::string(record.text1);
  output->type = input.type;
  FromLibrarySamples(voxels, input.samples.size(), offset, output);
  return true;
}

// Runs the chain on Volume2Lattice's signed 16-bit samples as floats, so that nothing is
// truncated on the way, and gives back the results rounded to nearest (plus the job's
// offset) in `results`, under a copy of InverseTransform's record for Lattice2Volume.
bool RunChainInFloat(const LibrarySession& session, const OwnedSet& lattice, const ChainSettings& settings,
                     const VolumeJob& job, std::vector<int16_t>* results, LatticeRecord* restored, StepTimes* times,
                     std::string* error) {
  LatticeRecord record;
  std::memcpy(&record, lattice.FirstRecord(), sizeof record);
  const int64_t sizes[3] = {record.sizes[0], record.sizes[1], record.sizes[2]};
  if (record.layerTypes[0] != ELEM_S16 || record.layers[0] == nullptr || sizes[0] < 1 || sizes[1] < 1 || sizes[2] < 1) {
    *error = job.input + ": Volume2Lattice returned no signed 16-bit layer";
    return false;
  }
  const size_t count = static_cast<size_t>(sizes[0]) * static_cast<size_t>(sizes[1]) * static_cast<size_t>(sizes[2]);
  std::vector<float> floats(count);
  const auto* voxels = static_cast<const int16_t*>(record.layers[0]);
  for (size_t i = 0; i < count; ++i) floats[i] = voxels[i];
  float scales[3];
  std::memcpy(scales, record.scales, sizeof scales);
  float* layers[VX_LAYER_SLOTS] = {floats.data(), nullptr, nullptr, nullptr};
  HostLattice input(sizes, scales, record.imageFlag, layers);
  std::memcpy(input.record.text1, record.text1, sizeof record.text1);
  std::memcpy(input.record.text2, record.text2, sizeof record.text2);

  OwnedSet inverse;
  if (!RunFrequencyChain(session, &input.set, settings, job.spectra, job.input, &inverse, times, error)) return false;
  if (!TakeFloatLayer(inverse, 0, sizes, floats.data(), error)) {
    *error = job.input + ": " + *error;
    return false;
  }
  results->resize(count);
  for (size_t i = 0; i < count; ++i)
    (*results)[i] = static_cast<int16_t>(RoundIntoRange(floats[i] + job.offset, -32768.0, 32767.0));
  std::memcpy(restored, inverse.FirstRecord(), sizeof *restored);
  void* planes[VX_LAYER_SLOTS] = {results->data(), nullptr, nullptr, nullptr};
  const int16_t types[VX_LAYER_SLOTS] = {ELEM_S16, ELEM_NONE, ELEM_NONE, ELEM_NONE};
  std::memcpy(restored->layers, planes, sizeof planes);
  std::memcpy(restored->layerTypes, types, sizeof types);
  return true;
}

}  // namespace

std::vector<int16_t> ToLibrarySamples(const Volume& volume, bool* offset) {
  const bool isUnsigned = volume.type == VoxelType::Unsigned16;
  *offset = isUnsigned && std::any_of(volume.samples.begin(), volume.samples.end(),
                                      [](uint16_t v) { return v > 32767; });
  std::vector<int16_t> samples(volume.samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    const int32_t value = isUnsigned ? volume.samples[i] - (*offset ? kUnsignedOffset : 0)
                                     : static_cast<int16_t>(volume.samples[i]);
    samples[i] = static_cast<int16_t>(value);
  }
  return samples;
}

void FromLibrarySamples(const int16_t* samples, size_t count, bool offset, Volume* volume) {
  volume->samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    int32_t value = samples[i];
    if (volume->type == VoxelType::Unsigned16) value = std::clamp(value + (offset ? kUnsignedOffset : 0), 0, 65535);
    volume->samples[i] = static_cast<uint16_t>(value);
  }
}

bool CheckVolumeFilesApart(const VolumeJob& job, std::string* error) {
#if defined(VEXLAR_TEEM)
  if (!job.raw) return ScreenNrrdVolumeFiles(job, error);
#endif
  (void)job;
  (void)error;
  return true;
}

bool RunVolumePipeline(const LibrarySession& session, const VolumeJob& job, const ChainSettings& settings,
                       StepTimes* times, std::string* error) {
  ForwardSetup forward;
  if (!ReadForwardSetup(settings.forward, &forward)) {
    *error = "the ForwardTransform settings block is not 8 bytes of settings";
    return false;
  }
  if ((forward.layerMask & 1) == 0) {
    *error = job.input + ": a volume's voxels are layer 1, which the layer choice leaves out";
    return false;
  }
  // A stream is read once, into a file, which the readers may then open twice.
  StagedInput staged;
  if (!staged.Stage(job.input, error)) return false;
#if defined(VEXLAR_NIFTI)
  // NIfTI is told by its name, which also says where a pair's data lives.
  if (!job.raw && IsNiftiPath(job.input))
    return RunNiftiVolumePipeline(session, job, settings, forward.kind, times, error);
#endif
#if defined(VEXLAR_TEEM)
  if (!job.raw) {
    const bool ran = CheckNrrdInput(staged.path(), error) &&
                     RunNrrdVolumePipeline(session, job, staged.path(), settings, forward.kind, times, error);
    if (!ran) *error = NamingTheInput(*error, staged.path(), job.input);
    return ran;
  }
#endif
  Volume volume;
  times->Start();
  if (!ReadVolume(job, staged.path(), forward.kind, &volume, error)) {
    *error = NamingTheInput(*error, staged.path(), job.input);
    return false;
  }
  times->Stop("read");

  times->Start();
  bool offset = false;
  std::vector<int16_t> samples = ToLibrarySamples(volume, &offset);
  HostVolume hostVolume(volume, samples.data());
  OwnedSet lattice;
  if (!RunStep(session, ModuleId::VolumeToLattice, nullptr, &hostVolume.set, DATA_LATTICE, job.input, &lattice,
               error))
    return false;
  times->Stop("to lattice");

  std::vector<int16_t> results;
  LatticeRecord restored;
  if (!RunChainInFloat(session, lattice, settings, job, &results, &restored, times, error)) return false;
  lattice.Reset();

  DataItem item{DATA_LATTICE, &restored, static_cast<int32_t>(sizeof restored), 0, 0, 0};
  DataSet restoredSet{1, &item, 0};
  OwnedSet converted;
  times->Start();
  if (!RunStep(session, ModuleId::LatticeToVolume, nullptr, &restoredSet, DATA_VOLUME, job.input, &converted, error))
    return false;
  times->Stop("to volume");

  Volume result;
  if (!TakeResult(converted, volume, offset, &result, error)) {
    *error = job.input + ": " + *error;
    return false;
  }
  times->Start();
  const bool written = job.rawOutput ? WriteRaw(job.output, result, error) : WriteNrrd(job.output, result, error);
  times->Stop("write");
  return written;
}

}  // namespace cli
