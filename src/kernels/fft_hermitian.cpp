#include "kernels/fft_hermitian.h"

#include <cstddef>
#include <cstring>

namespace {

// The rows of a grid (lines along axis 1) and the row of the negated other frequencies.
struct Rows {
  size_t n0, half, n1, n2, count;
  explicit Rows(const int16_t sizes[3])
      : n0(static_cast<size_t>(sizes[0])),
        half(n0 / 2),
        n1(static_cast<size_t>(sizes[1])),
        n2(static_cast<size_t>(sizes[2])),
        count(n1 * n2) {}
  size_t MirrorOf(size_t row) const {
    const size_t y = row % n1, z = row / n1;
    return (n1 - y) % n1 + n1 * ((n2 - z) % n2);
  }
};

// to[j] = conj from[-j] for j = 0 ... count - 1: `from` read backwards.
void ConjugatesReversed(float* to, const float* from, size_t count) {
  for (size_t j = 0; j < count; ++j) {
    to[2 * j] = from[-2 * static_cast<ptrdiff_t>(j)];
    to[2 * j + 1] = -from[-2 * static_cast<ptrdiff_t>(j) + 1];
  }
}

}  // namespace

void ExpandHalfSpectrum(float* spectrum, const float* plane, const int16_t sizes[3]) {
  const Rows rows(sizes);
  // Last row first: row r's half moves from r * N0/2 to r * N0, never over a half not
  // yet moved, and a mirror row is read where it is at that moment.
  for (size_t r = rows.count; r-- > 0;) {
    float* row = spectrum + 2 * rows.n0 * r;
    std::memmove(row, spectrum + 2 * rows.half * r, 2 * rows.half * sizeof(float));
    const size_t m = rows.MirrorOf(r);
    const float* mirror = spectrum + 2 * (m >= r ? rows.n0 : rows.half) * m;
    row[2 * rows.half] = plane[2 * r];
    row[2 * rows.half + 1] = plane[2 * r + 1];
    ConjugatesReversed(row + 2 * (rows.half + 1), mirror + 2 * (rows.half - 1), rows.half - 1);
  }
}

void FoldFullSpectrum(const float* spectrum, float* main, float* plane, const int16_t sizes[3]) {
  const Rows rows(sizes);
  for (size_t r = 0; r < rows.count; ++r) {
    const float* row = spectrum + 2 * rows.n0 * r;
    const float* mirror = spectrum + 2 * rows.n0 * rows.MirrorOf(r);
    float* to = main + 2 * rows.half * r;
    // Element 0 pairs with the mirror's element 0, element k1 with its element N0 - k1.
    to[0] = row[0] + mirror[0];
    to[1] = row[1] - mirror[1];
    for (size_t k = 1; k < rows.half; ++k) {
      to[2 * k] = row[2 * k] + mirror[2 * (rows.n0 - k)];
      to[2 * k + 1] = row[2 * k + 1] - mirror[2 * (rows.n0 - k) + 1];
    }
    plane[2 * r] = row[2 * rows.half] + mirror[2 * rows.half];
    plane[2 * r + 1] = row[2 * rows.half + 1] - mirror[2 * rows.half + 1];
  }
}
