// Every picture reader behind the host's header-first geometry check, on arbitrary files.
// The check admits only small pictures here, as a small --max-memory would; a file it
// admits is decoded, and the decoder must never make a raster larger than the header
// readers said: no more pixels, pages, planes or bytes a sample. A refusal always says why.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/bmp_variants.h"
#include "formats/picture_geometry.h"
#include "formats/png_io.h"
#include "formats/pnm_io.h"
#include "formats/tiff_io.h"

namespace {

constexpr int64_t kAdmittedSamples = int64_t{1} << 22;

int SampleBytes(cli::SampleType type) { return type == cli::SampleType::U8 ? 1 : type == cli::SampleType::U16 ? 2 : 4; }

bool Decode(const char* format, const std::vector<uint8_t>& bytes, cli::Raster* raster, std::string* error) {
  const std::string name = format;
  if (name == "PNG") return cli::ReadPng(bytes, raster, error);
  if (name == "TIFF") return cli::ReadTiff(bytes, raster, error);
  if (name == "PGM" || name == "PPM") return cli::ReadPnm(bytes, raster, error);
  // Classic bitmaps go to the library's loader, which has fuzz targets of its own; the
  // host's reader takes the rest.
  return cli::ReadBmpVariant(bytes, raster, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const cli::MemorySource source(bytes.data(), bytes.size());
  cli::PictureGeometry admitted;
  bool checked = false;
  const cli::GeometryCheck check = [&](const cli::PictureGeometry& geometry, std::string* why) {
    checked = true;
    admitted = geometry;
    if (geometry.width * geometry.height * geometry.depth * geometry.Planes() <= kAdmittedSamples) return true;
    *why = "too large for this run";
    return false;
  };
  std::string why;
  if (!cli::CheckPictureGeometry(source, check, &why)) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (!checked) return 0;  // a format the readers do not know, or sides below 1
  cli::Raster raster;
  std::string error;
  if (!Decode(admitted.format, bytes, &raster, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (raster.width != admitted.width || raster.height != admitted.height || raster.depth > admitted.depth ||
      raster.PlaneCount() > admitted.Planes() || SampleBytes(raster.type) > admitted.sampleBytes)
    std::abort();
  return 0;
}
