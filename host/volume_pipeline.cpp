#include "volume_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "input_staging.h"
#include "transform_sizes.h"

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
    item.typeId = DATA_VOLUME;
    item.record = &record;
    item.recordSize = static_cast<int32_t>(sizeof record);
    set.itemCount = 1;
    set.items = &item;
  }
  HostVolume(const HostVolume&) = delete;
  HostVolume& operator=(const HostVolume&) = delete;
};

// The sizes first, so that a volume the transform cannot take is refused before any of
// its data is read.
bool ReadVolume(const VolumeJob& job, const std::string& path, int32_t kind, Volume* volume, std::string* error) {
  if (job.raw) {
    Volume shape;
    std::copy(job.rawSizes, job.rawSizes + 3, shape.sizes);
    return CheckVolumeSizes(job, shape, kind, error) && ReadRaw(path, job.rawSizes, job.rawType, volume, error);
  }
  if (!LooksLikeNrrd(path)) {
    std::error_code code;
    if (!std::filesystem::exists(path, code)) {
      *error = job.input + ": cannot open (no such file)";
      return false;
    }
    *error = job.input + ": not an NRRD file (give --size X,Y,Z for headerless raw data)";
    return false;
  }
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
  Volume volume;
  StagedInput staged;
  times->Start();
  if (!staged.Stage(job.input, error)) return false;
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

  OwnedSet restored;
  if (!RunFrequencyChain(session, lattice.get(), settings, job.spectra, job.input, &restored, times, error))
    return false;
  lattice.Reset();

  OwnedSet converted;
  times->Start();
  if (!RunStep(session, ModuleId::LatticeToVolume, nullptr, restored.get(), DATA_VOLUME, job.input, &converted,
               error))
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
