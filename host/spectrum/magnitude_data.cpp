/*
 * Gathers the chosen part of each transformed layer into one run of floats and writes it as a NRRD
 * file or a float TIFF stack. WriteSpectrumData checks the record first, then appends one
 * PartPlane per layer, and only then builds the header or raster, since both need the final layer
 * count. For NRRD, Header and LittleEndian must agree on axis order, sample type and byte order,
 * because the data follows the text with nothing between them. Other paths go to WritePicture.
 */
#include "spectrum/magnitude_data.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "files/result_file.h"
#include "filtering/frequency_gain.h"
#include "formats/picture_formats.h"
#include "spectrum/magnitude_picture.h"

namespace cli {
namespace {

// Nine significant digits keep steps such as 1/512 = 0.001953125 exact.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// Frequency of display position 0 and the step between positions along an axis.
void AxisFrequencies(const FrequencyRecord& record, int axis, double* first, double* step) {
  const double size = record.sizes[axis];
  const int16_t kind = record.transformKind;
  *first = 0.0;
  // Position k of a DCT axis is frequency k / (2N), so 256 samples step by 0.001953125. The
  // centred kinds start below zero, and the halving is an integer division to match the display
  // shift: size 5 gives first -2/5 = -0.4 and step 0.2, which puts zero at position 2.
  if (kind == kRecordDct) *step = 0.5 / size;
  else if (kind == kRecordDct8) *step = 1.0 / 16.0;
  else {
    *step = 1.0 / size;
    *first = -static_cast<double>(record.sizes[axis] / 2) / size;
  }
}

const char* PartName(SpectrumPart part) {
  switch (part) {
    case SpectrumPart::Phase: return "phase (radians)";
    case SpectrumPart::Real: return "real part";
    case SpectrumPart::Imag: return "imaginary part";
    case SpectrumPart::Complex: return "complex (real, imaginary)";
    default: return "magnitude";
  }
}

std::string Header(const FrequencyRecord& record, SpectrumPart part, int layers) {
  double firstX = 0.0, stepX = 0.0, firstY = 0.0, stepY = 0.0;
  AxisFrequencies(record, 0, &firstX, &stepX);
  AxisFrequencies(record, 1, &firstY, &stepY);
  const bool complex = part == SpectrumPart::Complex;
  std::string header = std::string("NRRD0004\n# written by vexlar: ") + PartName(part) +
                       " of the frequency data, plane of zero z frequency\n";
  if (record.transformKind == kRecordDct8)
    header += "# block DCT: every 8 x 8 block repeats positions 0 ... 7 (p / 16)\n";
  header += std::string("content: spectrum ") + PartName(part) + "\ntype: float\n";
  // A complex file gains a leading axis of 2, so every per-axis line below needs one more entry,
  // in the same order as the sizes.
  header += complex ? "dimension: 4\nsizes: 2 " : "dimension: 3\nsizes: ";
  header +=
      std::to_string(record.sizes[0]) + " " + std::to_string(record.sizes[1]) + " " + std::to_string(layers) + "\n";
  // The part and layer axes have no frequency, hence nan for their spacing and minimum.
  const std::string none = complex ? "nan " : "";
  header += "spacings: " + none + Number(stepX) + " " + Number(stepY) + " nan\n";
  header += "axis mins: " + none + Number(firstX) + " " + Number(firstY) + " nan\n";
  header += complex ? "labels: \"re,im\" \"fx\" \"fy\" \"layer\"\n" : "labels: \"fx\" \"fy\" \"layer\"\n";
  // The empty line ends a NRRD header; the samples start at the next byte.
  header += "encoding: raw\nendian: little\n\n";
  return header;
}

std::vector<unsigned char> LittleEndian(const std::vector<float>& values) {
  std::vector<unsigned char> bytes(values.size() * 4);
  for (size_t i = 0; i < values.size(); ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, &values[i], 4);
    // Shifting gives the same file whatever the host's byte order: 1.0f, bits 3F800000, becomes 00
    // 00 80 3F.
    for (int b = 0; b < 4; ++b) bytes[4 * i + static_cast<size_t>(b)] = static_cast<unsigned char>(bits >> (8 * b));
  }
  return bytes;
}

// Written through the host's result writer, as every result is.
bool WriteWhole(const std::string& path, const std::string& header, const std::vector<unsigned char>& data,
                std::string* error) {
  ResultWriter writer;
  // The chain stops at the first failure, so Commit runs only after both writes succeed, and the
  // message left in `error` is that of the failing step.
  if (writer.Open(path, error) && writer.Write(header.data(), header.size(), error) &&
      writer.Write(data.data(), data.size(), error) && writer.Commit(error))
    return true;
  *error = path + ": " + *error;
  return false;
}

std::string Extension(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  // Drops the dot; an empty extension is returned as it is because substr(1) would throw on it.
  return extension.empty() ? extension : extension.substr(1);
}

bool IsNrrd(const std::string& path) { return Extension(path) == "nrrd"; }

}  // namespace

bool IsSpectrumDataPath(const std::string& path) {
  const PictureFormat* format = FormatOfExtension(path);
  return IsNrrd(path) || (format != nullptr && format->stacks && format->Holds(SampleType::F32));
}

bool WriteSpectrumData(const LibrarySession& session, const FrequencyRecord& record, SpectrumPart part,
                       const std::string& path, std::string* error) {
  if (!CheckShowable(record, error)) {
    *error = path + ": no spectrum data (" + *error + ")";
    return false;
  }
  std::vector<float> values;
  int layers = 0;
  for (int layer = 0; layer < VX_LAYER_SLOTS; ++layer) {
    // Empty slots leave no gap: with layers 0 and 2 present, the file's second slice is layer 2.
    if (record.coefs[layer] == nullptr) continue;
    std::vector<float> plane = PartPlane(record, layer, part);
    // A TIFF stack holds each layer's real page, then its imaginary one.
    if (part == SpectrumPart::Complex && !IsNrrd(path)) {
      const size_t count = plane.size() / 2;
      std::vector<float> pages(plane.size());
      // Pairs r0 i0 r1 i1 become r0 r1 i0 i1. NRRD keeps them interleaved, as its first axis runs
      // over the two parts.
      for (size_t i = 0; i < count; ++i) {
        pages[i] = plane[2 * i];
        pages[count + i] = plane[2 * i + 1];
      }
      plane = std::move(pages);
    }
    values.insert(values.end(), plane.begin(), plane.end());
    ++layers;
  }
  if (layers == 0) {
    *error = path + ": no spectrum data (the frequency data holds no transformed layer)";
    return false;
  }
  if (IsNrrd(path)) return WriteWhole(path, Header(record, part, layers), LittleEndian(values), error);
  // Passing this test also means FormatOfExtension is not null when it is dereferenced below.
  if (!IsSpectrumDataPath(path)) {
    *error = path + ": spectrum data is written as .nrrd or as a float TIFF stack (.tif)";
    return false;
  }
  Raster stack;
  stack.width = record.sizes[0];
  stack.height = record.sizes[1];
  stack.depth = part == SpectrumPart::Complex ? 2 * layers : layers;
  stack.type = SampleType::F32;
  // All pages share one plane, end to end, so its length is width x height x depth.
  stack.planes.push_back(std::move(values));
  return WritePicture(session, stack, *FormatOfExtension(path), PictureWriteSettings(), path, error);
}

}  // namespace cli
