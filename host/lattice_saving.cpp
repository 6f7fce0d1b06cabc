/*
 * Hands a lattice to the Saver module as a set of one item and judges the outcome by the file that
 * appears, not by what the module returns. The checks run in a fixed order: the path, the file's
 * presence, its size, then the rename onto the target. SavePicture wraps a picture's planes in a
 * lattice record and takes the same route.
 */
#include "lattice_saving.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "host_setup.h"

namespace cli {
namespace {

constexpr char kPartialSuffix[] = ".part";

int64_t ExpectedFileSize(int64_t width, int64_t height) {
  // Rows hold three bytes per pixel, rounded up to a multiple of 4: a width of 5 gives 15 bytes,
  // stored as 16. With a height of 2 the file has 54 + 32 = 86 bytes.
  const int64_t rowBytes = (3 * width + 3) / 4 * 4;
  return 54 + rowBytes * height;
}

}  // namespace

bool SaveLattice(const LibrarySession& session, const LatticeRecord& lattice, const std::string& path,
                 std::string* error) {
  // The saver writes a new file beside the target, which takes the target's place once
  // it is complete: a refused lattice or a failed write leaves any old file as it was.
  const std::string partial = path + kPartialSuffix;
  HostSetup<FilePathSetup> setup;
  // The limit applies to the path with its suffix. sizeof counts the suffix's terminating zero as
  // well, so the maximum in the message leaves room for both.
  if (!SetPath(setup, partial)) {
    *error = path + ": cannot write (the path must be 1 to " +
             std::to_string(VX_FILE_PATH_BYTES - sizeof kPartialSuffix) + " characters)";
    return false;
  }
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    *error = path + ": cannot write (a directory)";
    return false;
  }
  // A leftover partial file would otherwise pass for this run's output in the size check below.
  std::filesystem::remove(partial, code);

  LatticeRecord record;
  // This copies the header only; the layer pointers still refer to the caller's samples, which
  // must stay valid during the call.
  std::memcpy(&record, &lattice, sizeof record);
  DataItem item{};
  item.typeId = DATA_LATTICE;
  item.record = &record;
  item.recordSize = static_cast<int32_t>(sizeof record);
  DataSet set{};
  set.itemCount = 1;
  set.items = &item;
  session.Run(ModuleId::Saver, &setup.block, &set);

  const int64_t width = record.sizes[0];
  const int64_t height = record.sizes[1];
  const auto written = std::filesystem::file_size(partial, code);
  if (code) {
    *error = path + ": cannot write (LatticeSaver wrote no file)";
    return false;
  }
  if (static_cast<int64_t>(written) != ExpectedFileSize(width, height)) {
    std::filesystem::remove(partial, code);
    *error = path + ": cannot write (LatticeSaver wrote an incomplete file)";
    return false;
  }
  std::filesystem::rename(partial, path, code);
  if (code) {
    *error = path + ": cannot write (" + code.message() + ")";
    std::filesystem::remove(partial, code);
    return false;
  }
  return true;
}

bool SavePicture(const LibrarySession& session, const Picture& picture, const std::string& path,
                 std::string* error) {
  LatticeRecord record{};
  // The record stores 16-bit sizes, so width and height must not exceed 32767.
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
