// A picture's geometry from its header alone: sides, pages, planes and sample size, read
// before any pixel is decoded, so that a file that declares more than the host can take
// (or more than the memory it may use) is refused at the cost of a few header bytes. A
// compressed file of a few bytes can declare gigabytes of pixels; the decoders allocate
// what the header declares, so they run only after these readers have answered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "formats/raster.h"

namespace cli {

// Random access to the bytes of a file, as the header readers need it: TIFF's
// directories may lie anywhere in the file.
class HeaderSource {
 public:
  virtual ~HeaderSource() = default;
  virtual uint64_t Size() const = 0;
  // Copies `count` bytes from `offset`; false when the file ends before them.
  virtual bool Read(uint64_t offset, size_t count, uint8_t* into) const = 0;
};

class MemorySource : public HeaderSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, size_t count, uint8_t* into) const override;

 private:
  const uint8_t* data_;
  size_t size_;
};

class FileSource : public HeaderSource {
 public:
  explicit FileSource(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  bool opened() const { return file_ != nullptr; }
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, size_t count, uint8_t* into) const override;

 private:
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
};

struct PictureGeometry {
  const char* format = "";  // "PNG", "TIFF", ...
  int64_t width = 0;
  int64_t height = 0;
  int64_t depth = 1;  // pages
  bool colour = false;
  bool alpha = false;   // or may have alpha: a palette's transparency, 32-bit pixels
  int sampleBytes = 1;  // of a decoded sample: 1, 2 or 4
  uint64_t fileBytes = 0;

  int Planes() const { return (colour ? 3 : 1) + (alpha ? 1 : 0); }
  // The raster these sides make, without planes, for CheckRasterShape.
  Raster Shape() const;
};

// What a header reader found.
enum class GeometryAnswer {
  Read,       // the geometry is filled in
  Unknown,    // not a format these readers know: the decoders say what it is
  Malformed,  // the format's signature with a header that cannot be read: `why` says
};

// One reader per format; each reads only its header (and for TIFF the chain of page
// directories) from `source`.
GeometryAnswer PngGeometry(const HeaderSource& source, PictureGeometry* geometry, std::string* why);
GeometryAnswer TiffGeometry(const HeaderSource& source, PictureGeometry* geometry, std::string* why);
GeometryAnswer BmpGeometry(const HeaderSource& source, PictureGeometry* geometry, std::string* why);
GeometryAnswer PnmGeometry(const HeaderSource& source, PictureGeometry* geometry, std::string* why);

// The reader for the format that the first bytes name.
GeometryAnswer ReadPictureGeometry(const HeaderSource& source, PictureGeometry* geometry, std::string* why);

// What the caller takes: sides the transform can pad, a peak the memory can hold. False
// with the reason, which becomes the message after the file's name.
using GeometryCheck = std::function<bool(const PictureGeometry&, std::string* why)>;

// Reads the geometry of the file at `path` and hands it to `check` (when it is set),
// after the host's own limits on a picture's sides and samples. True for a file of a
// format the readers do not know: the decoders refuse it with their own words.
bool CheckPictureGeometry(const std::string& path, const GeometryCheck& check, std::string* why);
bool CheckPictureGeometry(const HeaderSource& source, const GeometryCheck& check, std::string* why);

}  // namespace cli
