/*
 * Carries classic bitmaps between the host's pictures and the library's loader and saver, both of
 * which work on named files. Reading runs the loader on the given path or on a temporary copy of
 * the bytes, then moves the loader's set into the picture, whose plane pointers lead into it.
 * Writing narrows float planes to bytes, describes them in a lattice record and saves that; for
 * the standard stream the saved temporary file is read back and passed on. Every step that fails
 * ends the call with false and a message.
 */
#include "formats/bmp_lattice_io.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "files/file_bytes.h"
#include "files/result_file.h"
#include "formats/bmp_variants.h"
#include "formats/lattice_saving.h"
#include "library/byte_sizes.h"
#include "library/host_setup.h"

namespace cli {
namespace {

// Reads the fields at their places behind a 40-byte information header. A colour count of 0, or
// one above 2^bits, means a full table: 8 bits with count 0 give 256 entries, so the file needs 54
// + 1024 = 1078 bytes. A shorter file counts as not grey.
bool HasGreyPalette(const std::vector<uint8_t>& bytes) {
  constexpr size_t kHeaders = 54;
  if (bytes.size() < kHeaders) return false;
  const int bits = bytes[28] | bytes[29] << 8;
  if (bits > 8) return false;
  const uint32_t used = bytes[46] | bytes[47] << 8 | bytes[48] << 16 | static_cast<uint32_t>(bytes[49]) << 24;
  const size_t entries = used >= 1 && used <= (1u << bits) ? used : size_t{1} << bits;
  return bytes.size() >= kHeaders + 4 * entries && PaletteIsGrey(bytes.data() + kHeaders, entries);
}

// `loaded` must hold a lattice, which the caller checks. When a layer does not fit, the raster's
// fields have been overwritten already and the set is dropped.
bool TakeLoadedPicture(OwnedSet loaded, bool grey, LoadedPicture* picture, std::string* error) {
  LatticeRecord record;
  std::memcpy(&record, loaded.FirstRecord(), sizeof record);
  Raster& raster = picture->raster;
  raster.width = record.sizes[0];
  raster.height = record.sizes[1];
  raster.depth = 1;
  raster.type = SampleType::U8;
  raster.colour = !grey;
  raster.alpha = false;
  // The samples stay in the loader's byte layers, so the float planes are left empty.
  raster.planes.clear();
  for (int k = 0; k < 3; ++k)
    if (record.layerTypes[k] != ELEM_U8 || record.layers[k] == nullptr) {
      *error = "LatticeLoader returned a lattice without three byte layers";
      return false;
    }
  // A grey palette has equal channels in each entry, so a single layer is enough.
  for (int plane = 0; plane < raster.ColourPlanes(); ++plane)
    picture->bytes[plane] = static_cast<uint8_t*>(record.layers[grey ? 1 : plane]);
  // The plane pointers lead into this set's memory: they are good only as long as the picture
  // keeps it.
  picture->loader = std::move(loaded);
  return true;
}

uint32_t ReadLittle32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

}  // namespace

bool ReadBmpThroughLoader(const LibrarySession& session, const std::string& path, bool atPath,
                          const std::vector<uint8_t>& bytes, LoadedPicture* picture, std::string* error) {
  // The loader reads only named files: other bytes go through a temporary file.
  PartialFile copy;
  if (!atPath && !(copy.CreateTemporary(error) && WriteFileBytes(copy.path(), bytes, error))) return false;
  HostSetup<FilePathSetup> setup;
  if (!SetPath(setup, atPath ? path : copy.path())) {
    *error = "cannot open (the path must be 1 to " + std::to_string(VX_FILE_PATH_BYTES - 1) + " characters)";
    return false;
  }
  OwnedSet loaded = session.Run(ModuleId::Loader, &setup.block, nullptr);
  if (!loaded || loaded.FirstTypeId() != DATA_LATTICE) {
    *error = "LatticeLoader refused its input";
    // The host's probe found the bitmap one the loader takes: what is left is memory.
    if (bytes.size() >= 26) {
      // Width and height sit at bytes 18 and 22, hence the 26 bytes. A negative height marks
      // top-down rows, so the magnitude counts, taken in 64 bits because -2^31 has no positive
      // 32-bit twin. A 4000 x 3000 picture gives 36,000,000 bytes for three byte layers.
      const int64_t width = std::abs(static_cast<int64_t>(static_cast<int32_t>(ReadLittle32(bytes.data() + 18))));
      const int64_t height = std::abs(static_cast<int64_t>(static_cast<int32_t>(ReadLittle32(bytes.data() + 22))));
      *error += ", which the host had checked: it most likely ran out of memory (the step needs about " +
                DescribeBytes(static_cast<uint64_t>(width * height * 3)) + ")";
    }
    return false;
  }
  return TakeLoadedPicture(std::move(loaded), HasGreyPalette(bytes), picture, error);
}

bool WriteBmpThroughSaver(const LibrarySession& session, const Raster& raster, const std::string& path,
                          std::string* error) {
  // Uninitialised byte planes: every byte is written from the float plane.
  const size_t count = raster.PlaneSize();
  std::unique_ptr<uint8_t[]> planes[3];
  const uint8_t* layers[3];
  for (int k = 0; k < raster.ColourPlanes(); ++k) {
    const float* in = raster.planes[static_cast<size_t>(k)].data();
    planes[k].reset(new uint8_t[count]);
    // The cast cuts the fraction off (254.9 becomes 254), and a value outside the byte's range is
    // undefined, so the samples must already be within 0 ... 255.
    for (size_t i = 0; i < count; ++i) planes[k][i] = static_cast<uint8_t>(in[i]);
  }
  // A grey picture has one buffer, which all three layers share.
  for (int k = 0; k < 3; ++k) layers[k] = planes[raster.colour ? k : 0].get();
  return WriteBmpBytes(session, raster.width, raster.height, layers, path, error);
}

bool WriteBmpBytes(const LibrarySession& session, int64_t width, int64_t height, const uint8_t* const planes[3],
                   const std::string& path, std::string* error) {
  // The record only points at the caller's planes, which must stay alive until the save is done.
  // The sides are narrowed to 16 bits, so the caller must keep them at 32767 or less.
  LatticeRecord record{};
  const int16_t sizes[3] = {static_cast<int16_t>(width), static_cast<int16_t>(height), 1};
  std::memcpy(record.sizes, sizes, sizeof sizes);
  const float scales[3] = {1.0f, 1.0f, 1.0f};
  std::memcpy(record.scales, scales, sizeof scales);
  // The saver only reads its input.
  void* layers[VX_LAYER_SLOTS] = {const_cast<uint8_t*>(planes[0]), const_cast<uint8_t*>(planes[1]),
                                  const_cast<uint8_t*>(planes[2]), nullptr};
  std::memcpy(record.layers, layers, sizeof layers);
  const int16_t types[VX_LAYER_SLOTS] = {ELEM_U8, ELEM_U8, ELEM_U8, ELEM_NONE};
  std::memcpy(record.layerTypes, types, sizeof types);
  record.imageFlag = 1;
  if (path != kStandardStream) return SaveLattice(session, record, path, error);
  PartialFile saved;
  std::vector<uint8_t> bytes;
  // The chain stops at the first step that fails, so the message prefixed below is that step's
  // own.
  if (!saved.CreateTemporary(error) || !SaveLattice(session, record, saved.path(), error) || !ReadFileBytes(saved.path(), &bytes, error) ||
      !WriteFileBytes(path, bytes, error)) {
    *error = "standard output: " + *error;
    return false;
  }
  return true;
}

}  // namespace cli
