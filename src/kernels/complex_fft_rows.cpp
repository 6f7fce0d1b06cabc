#include "kernels/complex_fft_rows.h"

#include <emmintrin.h>

#include <type_traits>

#include "frame/element_types.h"
#include "kernels/axis_lines.h"
#include "kernels/bit_reversal.h"
#include "kernels/fft_blocks.h"
#include "kernels/line_blocks.h"
#include "kernels/stored_rows.h"

namespace {

using Blocks = LineBlocks<2>;
constexpr int kRow = Blocks::kRowFloats;
constexpr int kLines = Blocks::kBlockLines;
constexpr int kIm = kLines;  // offset of the imaginary parts in a scratch row
using BlockRows = StoredRows<kLines>;

int RowCount(const int16_t sizes[3]) { return sizes[1] * sizes[2]; }

// A stored complex element (code 65): real part, then imaginary part.
struct ComplexSample {
  float re, im;
};

// Element x of line c as (re, im), zero beyond the stored ones.
template <typename Stored>
void ElementOf(const BlockRows& rows, int c, int x, float& re, float& im) {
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

// Elements x ... x+3 of four lines (re[q], im[q] for line c + q) into scratch rows
// rev(x) ... rev(x+3), lanes c ... c+3, with 4 x 4 transposes.
VX_INLINE void StoreFourByFour(__m128 re[4], __m128 im[4], int x, int c, const BitReversal& reversal, float* scratch) {
  _MM_TRANSPOSE4_PS(re[0], re[1], re[2], re[3]);
  _MM_TRANSPOSE4_PS(im[0], im[1], im[2], im[3]);
  for (int p = 0; p < 4; ++p) {
    float* row = scratch + static_cast<size_t>(reversal(x + p)) * kRow;
    _mm_store_ps(row + c, re[p]);
    _mm_store_ps(row + kIm + c, im[p]);
  }
}

// Elements x ... x+7 of lines c ... c+3, when each line's samples load as a group, into scratch
// rows rev(x) ... rev(x+7).
template <typename Stored>
VX_INLINE void PackEightByFour(const BlockRows& rows, int x, int c, const BitReversal& reversal, float* scratch) {
  __m128 re[2][4], im[2][4];
  for (int q = 0; q < 4; ++q) {
    if (rows.count[c + q] == 0) {
      re[0][q] = re[1][q] = im[0][q] = im[1][q] = _mm_setzero_ps();
    } else if constexpr (std::is_same_v<Stored, ComplexSample>) {
      const float* at = reinterpret_cast<const float*>(rows.bytes[c + q]) + 2 * x;
      for (int h = 0; h < 2; ++h) {
        const __m128 a = _mm_loadu_ps(at + 8 * h), b = _mm_loadu_ps(at + 8 * h + 4);
        re[h][q] = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        im[h][q] = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
      }
    } else {
      LoadEight<Stored>(rows.bytes[c + q], x, re[0][q], re[1][q]);
      im[0][q] = im[1][q] = _mm_setzero_ps();
    }
  }
  StoreFourByFour(re[0], im[0], x, c, reversal, scratch);
  StoreFourByFour(re[1], im[1], x + 4, c, reversal, scratch);
}

// A block's stored rows into the scratch, element x of line c at row rev(x), lane c.
template <typename Stored>
void PackBlock(const BlockRows& rows, int length, float* scratch) {
  const BitReversal reversal(length);
  for (int x = 0; x < length; x += 8)
    for (int c = 0; c < kLines; c += 4) {
      if (WholeEightOfFour(rows, c, x, length)) {
        PackEightByFour<Stored>(rows, x, c, reversal, scratch);
        continue;
      }
      for (int p = x; p < x + 8 && p < length; ++p)
        for (int q = c; q < c + 4; ++q) {
          float* row = scratch + static_cast<size_t>(reversal(p)) * kRow;
          ElementOf<Stored>(rows, q, p, row[q], row[kIm + q]);
        }
    }
}

template <typename Stored>
void RowsOfLayer(const void* source, float* out, const int16_t origSizes[3], const int16_t sizes[3],
                 const float* twiddles, float* scratch) {
  const int length = sizes[0];
  const AxisLines rows = {1, length, length, length * RowCount(sizes)};
  const StoredRowMap<kLines> map(source, static_cast<int>(sizeof(Stored)), origSizes, sizes);
  map.ForEachBlock(RowCount(sizes), [&](int first, const BlockRows& block) {
    PackBlock<Stored>(block, length, scratch);
    FftGatheredBlock(scratch, length, twiddles);
    Blocks::Scatter(scratch, rows, first, out);
  });
}

}  // namespace

bool ComplexFftRowsFit(const int16_t sizes[3]) { return RowCount(sizes) >= kLines; }

size_t ComplexFftRowsScratchFloats(const int16_t sizes[3]) { return Blocks::ScratchFloats(sizes[0]); }

void LoadedComplexFftRows(SourceLayerArrays sources, const int16_t sourceTypes[], LayerArrays out,
                          const int16_t origSizes[3], const int16_t sizes[3], const float* twiddles, int count,
                          float* scratch) {
  for (int k = 0; k < count; ++k) {
    const bool real = VisitRealType(sourceTypes[k], [&](auto zero) {
      RowsOfLayer<decltype(zero)>(sources[k], out[k], origSizes, sizes, twiddles, scratch);
    });
    if (!real) RowsOfLayer<ComplexSample>(sources[k], out[k], origSizes, sizes, twiddles, scratch);
  }
}
