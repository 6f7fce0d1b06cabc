#include "bmpio/bmp_byte_stream.h"
#include "bmpio/bmp_readers.h"
#include "bmpio/palette_store.h"

namespace {

// The write position of the decoder: column x of lattice row y, index x + w*y. A run
// never reaches into the next row: encoders pad a row's last run to whole bytes or
// words, and those padding pixels past the row's end are dropped, as is every pixel
// outside the planes.
class RlePainter {
 public:
  RlePainter(uint8_t* const layers[3], int16_t w, int16_t h, const uint8_t* palette)
      : layers_(layers), w_(w), count_(int64_t{w} * h), palette_(palette), y_(h - 1) {}

  void Paint(unsigned entry) {
    const int64_t index = x_ + w_ * y_;
    if (x_ < w_ && index >= 0 && index < count_) StorePaletteColour(layers_, index, palette_, entry);
    ++x_;
  }
  void EndOfLine() {
    x_ = 0;
    --y_;
  }
  void Move(uint8_t right, uint8_t up) {
    x_ += right;
    y_ -= up;
  }

 private:
  uint8_t* const* layers_;
  int64_t w_;
  int64_t count_;
  const uint8_t* palette_;
  int64_t x_ = 0;
  int64_t y_;
};

// The index of pixel i of a run whose bytes hold one (8 bits) or two (4 bits, high
// nibble first) pixels.
unsigned RunPixel(int bitCount, uint8_t byte, unsigned i) {
  return bitCount == 8 ? PixelByte(byte, 0) : PixelNibble(byte, i % 2 == 0 ? 1 : 0);
}

// An absolute run of `count` pixels, padded to a whole number of 16-bit words. False
// when the file ends in it.
bool ReadAbsoluteRun(BmpByteStream& stream, int bitCount, unsigned count, RlePainter& painter) {
  uint8_t byte = 0;
  unsigned bytesRead = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (bitCount == 8 || i % 2 == 0) {
      if (!stream.Next(byte)) return false;
      ++bytesRead;
    }
    painter.Paint(RunPixel(bitCount, byte, i));
  }
  return bytesRead % 2 == 0 || stream.Skip(1);
}

}  // namespace

void ReadBmpRle(uint8_t* const layers[3], int bitCount, int16_t w, int16_t h, FILE* file,
                const uint8_t* palette) {
  if (bitCount != 4 && bitCount != 8) return;
  BmpByteStream stream(file);
  RlePainter painter(layers, w, h, palette);
  uint8_t first;
  uint8_t second;
  while (stream.Next(first) && stream.Next(second)) {
    if (first > 0) {
      for (unsigned i = 0; i < first; ++i) painter.Paint(RunPixel(bitCount, second, i));
      continue;
    }
    switch (second) {
      case 0: painter.EndOfLine(); break;
      case 1: return;
      case 2: {
        uint8_t right;
        uint8_t up;
        if (!stream.Next(right) || !stream.Next(up)) return;
        painter.Move(right, up);
        break;
      }
      default:
        if (!ReadAbsoluteRun(stream, bitCount, second, painter)) return;
        break;
    }
  }
}
