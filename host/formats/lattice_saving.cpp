#include "formats/lattice_saving.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "files/result_file.h"
#include "library/host_sets.h"
#include "library/host_setup.h"

namespace cli {
namespace {

int64_t ExpectedFileSize(int64_t width, int64_t height) {
  const int64_t rowBytes = (3 * width + 3) / 4 * 4;
  return 54 + rowBytes * height;
}

int64_t SizeOf(const std::string& path) {
  std::error_code code;
  const auto size = std::filesystem::file_size(path, code);
  return code ? -1 : static_cast<int64_t>(size);
}

// The saver says nothing about a failure, so the host finds the system's reason by
// writing as many bytes beside the target itself, through the result writer, which
// checks every write and the final flush; what it wrote is removed again.
std::string WhyNotWritten(const ResultTarget& target, int64_t expected, int64_t written) {
  ResultTarget probe = target;
  probe.stream = false;
  ResultWriter writer;
  std::string reason;
  const std::vector<char> zeros(1 << 16, 0);
  bool ok = writer.Open(probe, &reason);
  for (int64_t left = expected; ok && left > 0; left -= static_cast<int64_t>(zeros.size()))
    ok = writer.Write(zeros.data(), static_cast<size_t>(std::min<int64_t>(left, 1 << 16)), &reason);
  if (!ok || !writer.Finish(&reason)) return target.given + ": " + reason;
  return target.given + (written < 0 ? ": cannot write (LatticeSaver wrote no file)"
                                     : ": cannot write (LatticeSaver wrote " + std::to_string(written) + " of " +
                                           std::to_string(expected) + " bytes)");
}

bool Named(const std::string& path, std::string* error) {
  *error = path + ": " + *error;
  return false;
}

}  // namespace

bool SaveLattice(const LibrarySession& session, const LatticeRecord& lattice, const std::string& path,
                 std::string* error) {
  ResultTarget target;
  if (!ResolveResult(path, &target, error)) return Named(path, error);
  // The saver writes a partial file of the host's naming, which takes the target's place
  // once it is complete: a refused lattice or a failed write leaves any old file as it
  // was. A stream gets the finished file's bytes.
  PartialFile partial;
  if (!(target.stream ? partial.CreateTemporary(error) : partial.Create(target.real, error)))
    return Named(path, error);
  HostSetup<FilePathSetup> setup;
  if (!SetPath(setup, partial.path())) {
    *error = path + ": cannot write (with the partial file's suffix the path is longer than the " +
             std::to_string(VX_FILE_PATH_BYTES - 1) + " characters LatticeSaver takes)";
    return false;
  }

  LatticeRecord record;
  std::memcpy(&record, &lattice, sizeof record);
  DataItem item{};
  DataSet set{};
  MakeOneItemSet(DATA_LATTICE, &record, sizeof record, &item, &set);
  session.Run(ModuleId::Saver, &setup.block, &set);

  const int64_t expected = ExpectedFileSize(record.sizes[0], record.sizes[1]);
  const int64_t written = SizeOf(partial.path());
  if (written != expected) {
    ResultTarget probe = target;
    if (target.stream) probe.real = partial.path();  // the temporary folder the saver wrote to
    *error = WhyNotWritten(probe, expected, written == 0 ? -1 : written);
    return false;
  }
  if (target.stream && !CopyToResult(partial.path(), target, error)) return Named(path, error);
  if (target.stream || partial.TakePlaceOf(target.real, error)) return true;
  return Named(path, error);
}

bool SavePicture(const LibrarySession& session, const Picture& picture, const std::string& path,
                 std::string* error) {
  LatticeRecord record{};
  const int16_t sizes[3] = {static_cast<int16_t>(picture.width), static_cast<int16_t>(picture.height), 1};
  std::memcpy(record.sizes, sizes, sizeof sizes);
  const float scales[3] = {1.0f, 1.0f, 1.0f};
  std::memcpy(record.scales, scales, sizeof scales);
  void* layers[VX_LAYER_SLOTS] = {const_cast<uint8_t*>(picture.blue.data()), const_cast<uint8_t*>(picture.green.data()),
                               const_cast<uint8_t*>(picture.red.data()), nullptr};
  std::memcpy(record.layers, layers, sizeof layers);
  const int16_t types[VX_LAYER_SLOTS] = {ELEM_U8, ELEM_U8, ELEM_U8, ELEM_NONE};
  std::memcpy(record.layerTypes, types, sizeof types);
  record.imageFlag = 1;
  return SaveLattice(session, record, path, error);
}

}  // namespace cli
