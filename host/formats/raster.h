// A picture or a stack of pictures as the host reads and writes it, in the order the
// library's lattices use: for colour, planes blue, green, red; for grey, one plane; the
// alpha plane, when there is one, comes last. Rows run from the top, x fastest, and
// every sample is a float holding a value of `type` (0 ... 255 for u8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/sample_types.h"
#include "rules/input_rules.h"

namespace cli {

// What a file says about its samples beyond their values, kept for a result in the same
// format and, as far as it can hold them, in another.
struct PictureMetadata {
  enum class Unit { None, Inch, Centimetre, Metre };
  // Pixels per unit along x and y (0: not given); Unit::None gives the aspect alone.
  double xResolution = 0.0, yResolution = 0.0;
  Unit unit = Unit::None;
  std::vector<uint8_t> icc;  // the ICC profile, as the file holds it
  std::string iccName;       // PNG's name of it
  // PNG gAMA, in 100000ths as the chunk holds it (45455 for sRGB's 1/2.2); 0: none.
  uint32_t gamma = 0;
  int srgbIntent = -1;  // PNG sRGB rendering intent; -1: no sRGB chunk
  // PNG cHRM in 100000ths: white point x, y, then red, green, blue x, y; all 0: none.
  uint32_t chromaticities[8] = {};
  struct Text {
    std::string keyword, text;
    bool compressed = false;
    bool international = false;  // UTF-8 text of an iTXt chunk
  };
  std::vector<Text> texts;  // PNG text chunks; a TIFF's description is "Description"
};

// The length of a pixel along x and y in the resolution's inch or centimetre (a count per
// metre gives centimetres), for physical units; false when the file gives no physical
// unit.
bool PixelSpacing(const PictureMetadata& metadata, double spacing[2]);

struct Raster {
  int64_t width = 0;
  int64_t height = 0;
  int64_t depth = 1;  // pages of a stack
  SampleType type = SampleType::U8;
  bool colour = false;
  bool alpha = false;
  // The alpha plane is premultiplied into the colours (a TIFF's associated alpha); it is
  // written back the same way, so that its colours keep their meaning.
  bool associatedAlpha = false;
  // Samples the file held in a type the host works on as f32 (signed integers, 32-bit
  // unsigned, 64-bit float): their bits and signedness, so that an f32 result in the same
  // format is written back in that type. Zero bits: none.
  struct StoredSamples {
    int bits = 0;
    bool isSigned = false;
    bool real = false;
  } stored;
  // What the reader changed on the way in that the user should know (min-is-white
  // inverted, a layout read through a generic path), one sentence each.
  std::vector<std::string> notes;
  PictureMetadata metadata;
  std::vector<std::vector<float>> planes;

  int ColourPlanes() const { return colour ? 3 : 1; }
  int PlaneCount() const { return ColourPlanes() + (alpha ? 1 : 0); }
  size_t PlaneSize() const {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(depth);
  }
  // Sizes the planes for the fields above, all samples 0.
  void Allocate() {
    planes.resize(static_cast<size_t>(PlaneCount()));
    for (std::vector<float>& plane : planes) plane.assign(PlaneSize(), 0.0f);
  }
  // The plane of file channel `c` in R, G, B, A order (or grey, alpha).
  std::vector<float>& FileChannel(int c) { return planes[static_cast<size_t>(ChannelPlane(c))]; }
  const std::vector<float>& FileChannel(int c) const { return planes[static_cast<size_t>(ChannelPlane(c))]; }
  int FileChannels() const { return PlaneCount(); }

 private:
  int ChannelPlane(int c) const { return colour && c < 3 ? 2 - c : c; }
};

// The largest picture or volume the host takes: every side fits the lattice's 16-bit
// sizes (the one limit every check and message of the host uses), and the float planes
// stay within a few gigabytes.
constexpr int64_t kLargestSide = input_rules::kLargestLatticeSide;
constexpr int64_t kLargestSampleCount = int64_t{1} << 30;

}  // namespace cli

namespace cli {

// True when the raster's sizes are ones the host takes; else a reason such as
// "70000 x 10 pixels (each side must be 1 to 32767)". Codecs call it before they
// allocate the planes.
bool CheckRasterShape(const Raster& raster, std::string* why);

}  // namespace cli
