/*
 * Supplies the shared row pass with its complex-data steps: spreading the stored elements of
 * several lines over scratch rows, with zeros where a line has none, and the FFT of the gathered
 * block. The entry points forward to that pass, which runs once per layer with load code chosen by
 * the layer's stored type; the layers take turns in one scratch buffer.
 */
#include "kernels/complex_fft_rows.h"

#include <type_traits>

#include "frame/element_types.h"
#include "kernels/fft_blocks.h"
#include "kernels/fused_row_pass.h"

namespace {

// A stored ELEM_C64 element: real part, then imaginary part.
struct ComplexSample {
  float re, im;
};

struct ComplexPass {
  static constexpr int kWidth = 2;
  static constexpr int kIm = LineBlocks<kWidth>::kBlockLines;  // offset of the imaginary parts in a row
  using BlockRows = StoredRows<LineBlocks<kWidth>::kBlockLines>;

  // Four elements of four lines (re[q], im[q] for line c + q) into lanes c ... c+3 of
  // the scratch rows `to`, with 4 x 4 transposes.
  static VX_INLINE void StoreFourByFour(Vec4 re[4], Vec4 im[4], int c, float* const to[4]) {
    // Turns four elements of one line per vector into one element of four lines, so re[p] fits row
    // to[p].
    Transpose4(re[0], re[1], re[2], re[3]);
    Transpose4(im[0], im[1], im[2], im[3]);
    for (int p = 0; p < 4; ++p) {
      StoreVec(to[p] + c, re[p]);
      StoreVec(to[p] + kIm + c, im[p]);
    }
  }

  template <typename Stored>
  static VX_INLINE void PackEightByFour(const BlockRows& rows, int x, int c, float* const to[8]) {
    Vec4 re[2][4], im[2][4];
    for (int q = 0; q < 4; ++q) {
      // Only an empty line is caught here; any other is read through element x + 7.
      if (rows.count[c + q] == 0) {
        re[0][q] = re[1][q] = im[0][q] = im[1][q] = Vec4{};
      } else if constexpr (std::is_same_v<Stored, ComplexSample>) {
        // x counts pairs, hence 2 * x floats; h = 1 starts 8 floats on, at element x + 4. Even
        // lanes of (re0, im0, re1, im1) and (re2, im2, re3, im3) give re0 ... re3.
        const float* at = reinterpret_cast<const float*>(rows.bytes[c + q]) + 2 * x;
        for (int h = 0; h < 2; ++h) {
          const Vec4 a = LoadVec<Vec4>(at + 8 * h), b = LoadVec<Vec4>(at + 8 * h + 4);
          re[h][q] = EvenLanes(a, b);
          im[h][q] = OddLanes(a, b);
        }
      } else {
        LoadEight<Stored>(rows.bytes[c + q], x, re[0][q], re[1][q]);
        im[0][q] = im[1][q] = Vec4{};
      }
    }
    StoreFourByFour(re[0], im[0], c, to);
    StoreFourByFour(re[1], im[1], c, to + 4);
  }

  template <typename Stored>
  static void PackOne(const BlockRows& rows, int c, int x, float* row) {
    float& re = row[c];
    float& im = row[kIm + c];
    // Zeroed first, so a position past the line's end stays 0 and a real type keeps a zero
    // imaginary part.
    re = im = 0.0f;
    if (x >= rows.count[c]) return;
    if constexpr (std::is_same_v<Stored, ComplexSample>) {
      const ComplexSample value = LoadElement<ComplexSample>(rows.bytes[c], x);
      re = value.re;
      im = value.im;
    } else {
      re = static_cast<float>(LoadElement<Stored>(rows.bytes[c], x));
    }
  }

  static void Transform(float* scratch, int length, const float* twiddles) {
    FftGatheredBlock(scratch, length, twiddles);
  }
};

using Pass = FusedRowPass<ComplexPass>;

}  // namespace

bool ComplexFftRowsFit(const int16_t sizes[3]) { return Pass::Fits(sizes); }

size_t ComplexFftRowsScratchFloats(const int16_t sizes[3]) { return Pass::ScratchFloats(sizes); }

void LoadedComplexFftRows(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays out,
                          const int16_t origSizes[3], const int16_t sizes[3], const float* twiddles, int count,
                          float* scratch) {
  for (int k = 0; k < count; ++k) {
    const bool real = VisitRealType(sourceTypes[k], [&](auto zero) {
      Pass::Layer<decltype(zero)>(sources[k], out[k], origSizes, sizes, twiddles, scratch);
    });
    // Unknown codes land here too and would be read as pairs of floats, so types must be checked
    // beforehand.
    if (!real) Pass::Layer<ComplexSample>(sources[k], out[k], origSizes, sizes, twiddles, scratch);
  }
}
