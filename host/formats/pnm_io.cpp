/*
 * Converts PGM and PPM bytes to a float raster and writes a raster back as binary PGM or PPM.
 * Reading goes from header to shape check to byte count, and only then allocates the planes, fills
 * them row by row and scales them. One HeaderReader serves both the header and the ASCII samples,
 * so its position carries over from one to the other. Binary samples are instead addressed
 * directly from that position. Writing builds the header, sizes the output once and fills it in
 * place.
 */
#include "formats/pnm_io.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "formats/interleaved_rows.h"

namespace cli {
namespace {

// Reads the header's numbers: decimal fields separated by white space and comments.
class HeaderReader {
 public:
  // Only a reference is kept, so `bytes` must outlive the reader.
  explicit HeaderReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  // At most nine digits are taken, which keeps the number below 1000000000; a tenth digit makes
  // the call fail instead of splitting the number. A sign or letter gives no digits and fails too.
  // `*value` is set even then.
  bool Number(int64_t* value) {
    SkipSpaceAndComments();
    int64_t number = 0;
    size_t digits = 0;
    while (position_ < bytes_.size() && std::isdigit(bytes_[position_]) != 0 && digits < 9) {
      number = number * 10 + (bytes_[position_++] - '0');
      ++digits;
    }
    *value = number;
    return digits > 0 && (position_ >= bytes_.size() || std::isdigit(bytes_[position_]) == 0);
  }
  // The single white-space byte between the header and the samples.
  bool EndOfHeader() {
    // Exactly one byte is consumed, because the first binary sample may itself have the value of a
    // space or newline.
    if (position_ >= bytes_.size() || std::isspace(bytes_[position_]) == 0) return false;
    ++position_;
    return true;
  }
  size_t position() const { return position_; }

 private:
  void SkipSpaceAndComments() {
    while (position_ < bytes_.size()) {
      // The skip stops at the newline, which the next turn takes as white space.
      if (bytes_[position_] == '#') {
        while (position_ < bytes_.size() && bytes_[position_] != '\n') ++position_;
      } else if (std::isspace(bytes_[position_]) != 0) {
        ++position_;
      } else {
        return;
      }
    }
  }

  const std::vector<uint8_t>& bytes_;
  // Starts after the two-byte kind, whose presence ReadPnm checks before it makes a reader.
  size_t position_ = 2;
};

// Does no bounds checks of its own: ReadPnm has already compared the bytes held with those needed.
// It cannot fail, and returns true only to fit the caller's shared condition.
bool ReadBinarySamples(const std::vector<uint8_t>& bytes, size_t start, Raster* raster) {
  const size_t sampleBytes = raster->type == SampleType::U16 ? 2 : 1;
  const size_t rowSamples = static_cast<size_t>(raster->width) * static_cast<size_t>(raster->FileChannels());
  const uint8_t* data = bytes.data() + start;
  std::vector<uint16_t> wide(sampleBytes == 2 ? rowSamples : 0);
  for (int64_t y = 0; y < raster->height; ++y, data += rowSamples * sampleBytes) {
    if (sampleBytes == 1) {
      StoreRow(data, 0, y, raster);
      continue;
    }
    // The high byte comes first: 0x12, 0x34 gives 0x1234, whatever the host's byte order.
    for (size_t i = 0; i < rowSamples; ++i) wide[i] = static_cast<uint16_t>(data[2 * i] << 8 | data[2 * i + 1]);
    StoreRow(wide.data(), 0, y, raster);
  }
  return true;
}

// Decimal samples separated by white space; values beyond 65535 are clamped with maxval.
bool ReadAsciiSamples(HeaderReader* reader, Raster* raster, std::string* error) {
  const size_t rowSamples = static_cast<size_t>(raster->width) * static_cast<size_t>(raster->FileChannels());
  // One row is buffered at a time, so the rows before an unreadable sample are already stored when
  // the call fails.
  std::vector<uint32_t> row(rowSamples);
  for (int64_t y = 0; y < raster->height; ++y) {
    for (size_t i = 0; i < rowSamples; ++i) {
      int64_t value = 0;
      if (!reader->Number(&value)) {
        *error = "unreadable ASCII PGM/PPM (row " + std::to_string(y) + " holds " + std::to_string(i) + " of " +
                 std::to_string(rowSamples) + " samples, then no number)";
        return false;
      }
      row[i] = static_cast<uint32_t>(std::min<int64_t>(value, 65535));
    }
    StoreRow(row.data(), 0, y, raster);
  }
  return true;
}

// round(s * full / maxval), halves rounded up, with s no more than maxval; in integers,
// so that a sample exactly between two levels is never pushed down by a float error.
void ScaleToFullRange(int64_t maxval, Raster* raster) {
  const auto full = static_cast<uint64_t>(FullScale(raster->type));
  const auto top = static_cast<uint64_t>(maxval);
  if (top == full) return;
  for (std::vector<float>& plane : raster->planes)
    for (float& sample : plane) {
      const uint64_t stored = std::min(static_cast<uint64_t>(sample), top);
      // Adding `top` before dividing by twice `top` rounds halves up: sample 1 of maxval 2 at full
      // scale 255 gives (510 + 2) / 4 = 128. At 16 bits the product can pass 8 thousand million,
      // hence the 64-bit integers.
      sample = static_cast<float>((2 * stored * full + top) / (2 * top));
    }
}

}  // namespace

bool ReadPnm(const std::vector<uint8_t>& bytes, Raster* raster, std::string* error) {
  const char kind = bytes.size() >= 2 && bytes[0] == 'P' ? static_cast<char>(bytes[1]) : '\0';
  if (kind != '2' && kind != '3' && kind != '5' && kind != '6') {
    *error = "not a PGM or PPM (P2, P3, P5 or P6)";
    return false;
  }
  const bool ascii = kind == '2' || kind == '3';
  HeaderReader header(bytes);
  int64_t maxval = 0;
  // The calls consume the header in order and stop at the first failure, so their sequence must
  // match the file's.
  if (!header.Number(&raster->width) || !header.Number(&raster->height) || !header.Number(&maxval) ||
      !header.EndOfHeader() || maxval < 1 || maxval > 65535) {
    *error = "unreadable PGM/PPM header (width, height and a maxval of 1 to 65535 are needed)";
    return false;
  }
  raster->depth = 1;
  raster->colour = kind == '3' || kind == '6';
  raster->alpha = false;
  // The maxval also decides the binary layout: above 255 each sample takes two bytes.
  raster->type = maxval > 255 ? SampleType::U16 : SampleType::U8;
  std::string why;
  // The depth, colour and alpha set above enter this check. It must precede the size products
  // below, which it keeps from overflowing, and it ensures at least one sample.
  if (!CheckRasterShape(*raster, &why)) {
    *error = "picture too large (" + why + ")";
    return false;
  }
  const size_t sampleBytes = raster->type == SampleType::U16 ? 2 : 1;
  const size_t rowSamples = static_cast<size_t>(raster->width) * static_cast<size_t>(raster->FileChannels());
  const size_t count = rowSamples * static_cast<size_t>(raster->height);
  // An ASCII sample takes a digit and a separator, except the last.
  const size_t needed = ascii ? 2 * count - 1 : count * sampleBytes;
  // The reader never moves beyond the end, so this cannot wrap.
  const size_t held = bytes.size() - header.position();
  // Tested before allocation, so a short file with a large claimed size costs no plane memory. A 2
  // x 2 grey ASCII picture needs at least 7 bytes, a 2 x 2 colour one of 16 bits binary needs 24.
  if (held < needed) {
    *error = "truncated PGM/PPM (the samples need " + std::string(ascii ? "at least " : "") + std::to_string(needed) +
             " bytes, the file has " + std::to_string(held) + ")";
    return false;
  }
  raster->Allocate();
  if (ascii ? !ReadAsciiSamples(&header, raster, error) : !ReadBinarySamples(bytes, header.position(), raster))
    return false;
  ScaleToFullRange(maxval, raster);
  return true;
}

bool WritePnm(const Raster& raster, std::vector<uint8_t>* bytes, std::string* error) {
  if (raster.alpha || raster.type == SampleType::F32 || raster.depth != 1) {
    *error = "PGM and PPM hold one picture of 8 or 16-bit samples without alpha";
    return false;
  }
  const bool wide = raster.type == SampleType::U16;
  const std::string header = std::string(raster.colour ? "P6\n" : "P5\n") + std::to_string(raster.width) + " " +
                             std::to_string(raster.height) + "\n" + (wide ? "65535" : "255") + "\n";
  const size_t rowSamples = static_cast<size_t>(raster.width) * static_cast<size_t>(raster.FileChannels());
  const size_t rowBytes = rowSamples * (wide ? 2 : 1);
  bytes->assign(header.begin(), header.end());
  // Full size at once, so `out` stays valid through the loop.
  bytes->resize(header.size() + rowBytes * static_cast<size_t>(raster.height));
  uint8_t* out = bytes->data() + header.size();
  std::vector<uint16_t> samples(wide ? rowSamples : 0);
  for (int64_t y = 0; y < raster.height; ++y, out += rowBytes) {
    if (wide)
      LoadBigEndianRow(raster, 0, y, samples.data(), out);
    else
      LoadRow(raster, 0, y, out);
  }
  return true;
}

}  // namespace cli
