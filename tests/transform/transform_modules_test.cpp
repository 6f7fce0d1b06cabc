// The forward and inverse transform modules through their entry points: the records they
// build, their refusals, and lattices that go through both and come back.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "vexlar/entry_points.h"
#include "support/alloc_sweep.h"
#include "support/record_builders.h"

namespace {

const double kPi = std::acos(-1.0);

// Reads item 0 without any check, so callers first assert that the returned set is not null. The
// reference points into the module's own record and dies with FREE_DATA.
const FrequencyRecord& Frequency(const DataSet* set) {
  return *static_cast<const FrequencyRecord*>(set->items[0].record);
}
const LatticeRecord& Lattice(const DataSet* set) { return *static_cast<const LatticeRecord*>(set->items[0].record); }

// `block` holds the address of the `settings` beside it. A copy would still point at the
// original's settings, so the tests build one in place and pass `&x.block`.
struct ForwardBlock {
  ForwardSetup settings;
  SetupBlock block;
  ForwardBlock(uint32_t mask, int32_t kind) : settings{mask, kind}, block{&settings, sizeof settings} {}
};

// Samples of an element type, as bytes, from a seeded generator; values fit every type,
// and the 32-bit integers stay where single precision holds them to a fraction.
std::vector<unsigned char> Samples(int16_t type, int count, unsigned seed) {
  // A fixed seed gives the same samples on each run of a build, so a failure can be repeated and
  // two layers can be told apart by giving them different seeds.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(type == ELEM_U8 ? 0 : -100, 120);
  // A C64 element is two 4-byte floats, hence 8 bytes like a double.
  const int width = type == ELEM_U8 || type == ELEM_S8 ? 1 : type == ELEM_S16 ? 2 : type == ELEM_F64 || type == ELEM_C64 ? 8 : 4;
  std::vector<unsigned char> bytes(static_cast<size_t>(count) * width);
  for (int i = 0; i < count; ++i) {
    const int v = value(random);
    unsigned char* at = bytes.data() + static_cast<size_t>(i) * width;
    switch (type) {
      case ELEM_U8: *at = static_cast<unsigned char>(v); break;
      case ELEM_S8: *at = static_cast<unsigned char>(static_cast<int8_t>(v)); break;
      // The draw lies in -100 ... 120, so the product stays within -10000 ... 12000 and fits 16
      // bits.
      case ELEM_S16: { const int16_t s = static_cast<int16_t>(v * 100); std::memcpy(at, &s, 2); break; }
      // At most 1,200,000 in magnitude, well below 2^24 (16,777,216), so a float holds each input
      // exactly and the round trip loses little to rounding.
      case ELEM_S32: { const int32_t s = v * 10000; std::memcpy(at, &s, 4); break; }
      case ELEM_F32: { const float f = static_cast<float>(v) * 0.37f; std::memcpy(at, &f, 4); break; }
      case ELEM_F64: { const double d = v * 0.37; std::memcpy(at, &d, 8); break; }
      // Both parts come from one draw but with different factors and signs: 100 gives (50, -25). A
      // swapped or conjugated part therefore shows up as a wrong value.
      case ELEM_C64: { const float c[2] = {v * 0.5f, v * -0.25f}; std::memcpy(at, c, 8); break; }
      default: break;
    }
  }
  return bytes;
}

// Element `i` of a buffer as a double. `part` matters for C64 alone, where 0 is the real and 1 the
// imaginary float. Multi-byte values go through memcpy because the pointer is handled as plain
// bytes, with no alignment assumed.
double ValueAt(const void* data, int16_t type, int i, int part = 0) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  switch (type) {
    case ELEM_U8: return p[i];
    case ELEM_S8: return static_cast<int8_t>(p[i]);
    case ELEM_S16: { int16_t v; std::memcpy(&v, p + 2 * i, 2); return v; }
    case ELEM_S32: { int32_t v; std::memcpy(&v, p + 4 * i, 4); return v; }
    case ELEM_F32: { float v; std::memcpy(&v, p + 4 * i, 4); return v; }
    case ELEM_F64: { double v; std::memcpy(&v, p + 8 * i, 8); return v; }
    case ELEM_C64: { float v[2]; std::memcpy(v, p + 8 * i, 8); return v[part]; }
    default: return 0;
  }
}

// A copy of every coefficient array of a record, at the lengths its kind and sizes give.
struct StoredCoefficients {
  std::vector<float> arrays[2][VX_LAYER_SLOTS];
  explicit StoredCoefficients(const FrequencyRecord& r) {
    const int elements = r.sizes[0] * r.sizes[1] * r.sizes[2];
    // Stays 1 when all three sizes are 1. For sizes 1 x 16 x 16 it becomes 16, taken from the
    // second axis.
    int first = 1;  // the size of the first axis that is not 1 holds no plane
    for (int16_t size : r.sizes)
      if (first == 1) first = size;
    for (int k = 0; k < VX_LAYER_SLOTS; ++k) {
      // Kind 1 without a second array is the full complex spectrum, two floats per element. With a
      // second array it is the packed half, one float per element, plus a plane of 2 * elements /
      // first floats: on 8 x 4 x 1 that is 32 and 64 / 8 = 8.
      const bool full = r.transformKind == 1 && r.coefs2[k] == nullptr;
      // A null pointer leaves its vector empty, so arrays that are absent on both sides compare
      // equal.
      if (r.coefs[k] != nullptr) arrays[0][k].assign(r.coefs[k], r.coefs[k] + (full ? 2 : 1) * elements);
      if (r.coefs2[k] != nullptr) arrays[1][k].assign(r.coefs2[k], r.coefs2[k] + 2 * elements / first);
    }
  }
  // Exact comparison with no tolerance: the inverse must leave its input's coefficients untouched,
  // not merely close.
  bool operator==(const StoredCoefficients& other) const {
    for (int part = 0; part < 2; ++part)
      for (int k = 0; k < VX_LAYER_SLOTS; ++k)
        if (arrays[part][k] != other.arrays[part][k]) return false;
    return true;
  }
};

bool IsInteger(int16_t type) { return type == ELEM_U8 || type == ELEM_S8 || type == ELEM_S16 || type == ELEM_S32; }

// A lattice through ForwardTransform (kind) and InverseTransform returns its sizes, layer
// types, header and samples: integers to the truncation rule (a value that comes out a
// little below an integer drops by one), floats to single precision.
void ExpectRoundTrip(int16_t x, int16_t y, int16_t z, int16_t type, int32_t kind) {
  SCOPED_TRACE(::testing::Message() << x << "x" << y << "x" << z << " type " << type << " kind " << kind);
  HostLattice lattice(x, y, z);
  std::strcpy(lattice.record.text1, "first");
  std::strcpy(lattice.record.text2, "second");
  lattice.record.extraShorts[5] = 77;
  lattice.record.extraLongs[2] = 123456;
  // The header fields set above and here are markers with no part in the transform. They must
  // travel lattice to frequency record to lattice unchanged.
  lattice.record.imageFlag = 0;
  const float scales[3] = {0.5f, 2.0f, 3.25f};
  std::memcpy(lattice.record.scales, scales, sizeof scales);
  const int count = x * y * z;
  // The first layer's seed varies with the kind and the second's is fixed at 99, so the two layers
  // hold different data and a mix-up between them would fail the comparison.
  std::vector<unsigned char> samples[2] = {Samples(type, count, 1u + kind), Samples(type, count, 99u)};
  lattice.SetLayer(0, type, samples[0]);
  // Layer 1 is left out on purpose: the gap must come back as type 0 with a null buffer, and layer
  // 2 must not slide into its place.
  lattice.SetLayer(2, type, samples[1]);
  ForwardBlock setup(0xF, kind);
  DataSet* frequency = ForwardTransform_MAIN_MODULE_FUNC(&setup.block, &lattice.set, nullptr);
  ASSERT_NE(frequency, nullptr);
  HostSet<FrequencyRecord> stored(DATA_FREQUENCY);
  // This copies the record but not the arrays. The coefficient pointers in `stored` still refer to
  // buffers owned by `frequency`, which therefore has to live until the inverse and the comparison
  // are done.
  std::memcpy(&stored.record, &Frequency(frequency), sizeof(FrequencyRecord));
  const StoredCoefficients before(stored.record);
  DataSet* back = InverseTransform_MAIN_MODULE_FUNC(nullptr, &stored.set, nullptr);
  ASSERT_NE(back, nullptr);
  // A successful run marks its input as consumed by clearing `pending`. The unary plus, here and
  // below, hands the macro a temporary value instead of a reference to the record's field.
  EXPECT_EQ(+stored.item.pending, 0u);
  EXPECT_TRUE(StoredCoefficients(stored.record) == before) << "the inverse changed its input";
  const LatticeRecord& out = Lattice(back);
  EXPECT_EQ(+out.sizes[0], x);
  EXPECT_EQ(+out.sizes[1], y);
  EXPECT_EQ(+out.sizes[2], z);
  EXPECT_STREQ(out.text1, "first");
  EXPECT_STREQ(out.text2, "second");
  EXPECT_EQ(+out.extraShorts[5], 77);
  EXPECT_EQ(+out.extraLongs[2], 123456u);
  EXPECT_EQ(+out.imageFlag, 0);
  for (int a = 0; a < 3; ++a) EXPECT_EQ(+out.scales[a], scales[a]);
  EXPECT_EQ(+out.layerTypes[0], type);
  EXPECT_EQ(+out.layerTypes[1], 0);
  EXPECT_EQ(+out.layerTypes[2], type);
  EXPECT_EQ(+out.layers[1], nullptr);
  const int parts = type == ELEM_C64 ? 2 : 1;
  for (int layer : {0, 2}) {
    const void* result = out.layers[layer];
    ASSERT_NE(result, nullptr);
    // Layers 0 and 2 map to samples[0] and samples[1].
    const void* input = samples[layer / 2].data();
    // The largest input magnitude sets the floating-point tolerances, since transform rounding
    // grows with the whole signal and not with the single element being compared.
    double peak = 0;
    for (int i = 0; i < count; ++i)
      for (int part = 0; part < parts; ++part) peak = std::fmax(peak, std::fabs(ValueAt(input, type, i, part)));
    for (int i = 0; i < count; ++i) {
      for (int part = 0; part < parts; ++part) {
        const double want = ValueAt(input, type, i, part), got = ValueAt(result, type, i, part);
        if (kind == TRANSFORM_DCT8) {
          // The block DCT's constants hold about three digits of the block's largest
          // value; truncation takes one more.
          EXPECT_NEAR(got, want, 2e-3 * peak + (IsInteger(type) ? 1.0 : 0.0)) << "element " << i;
        } else if (IsInteger(type)) {
          // Truncation toward zero of a value within rounding of `want`.
          const double towardZero = want > 0 ? want - 1 : want + 1;
          // A sample of 37 may come back as 37 or 36, and -37 as -37 or -36.
          EXPECT_TRUE(got == want || got == towardZero) << "element " << i << " want " << want << " got " << got;
        } else {
          // With F32 samples the peak is at most 120 * 0.37 = 44.4, which allows an error of about
          // 4.5e-4.
          EXPECT_NEAR(got, want, 1e-5 * (1.0 + peak)) << "element " << i;
        }
      }
    }
  }
  InverseTransform_FREE_DATA(back);
  ForwardTransform_FREE_DATA(frequency);
  // Holds only after both sets are freed. It shows that the two FREE_DATA calls also release the
  // coefficient and layer buffers, and that no work table is left behind.
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);
}

}  // namespace

TEST(ForwardTransform, PacksThePaddedRealSpectrum) {
  HostLattice lattice(5, 3, 1);
  std::vector<uint8_t> samples(15);
  for (int i = 0; i < 15; ++i) samples[i] = static_cast<uint8_t>(3 * i + 1);
  lattice.SetLayer(0, ELEM_U8, samples);
  // Without a setup block the module transforms all layers with the packed FFT, as the half
  // spectrum and its separate plane below confirm.
  DataSet* out = ForwardTransform_MAIN_MODULE_FUNC(nullptr, &lattice.set, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(+lattice.item.pending, 0u);
  const FrequencyRecord& f = Frequency(out);
  EXPECT_EQ(+f.transformKind, 1);
  const int16_t sizes[3] = {8, 4, 1}, orig[3] = {5, 3, 1};
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(+f.sizes[a], sizes[a]);
    EXPECT_EQ(+f.origSizes[a], orig[a]);
  }
  EXPECT_EQ(+f.origLayerTypes[0], ELEM_U8);
  EXPECT_EQ(+f.coefs[1], nullptr);
  // Independent check against a direct sum over the zero-padded 8 x 4 grid.
  const float* main = f.coefs[0];
  const float* plane = f.coefs2[0];
  ASSERT_TRUE(main != nullptr && plane != nullptr);
  // The sums run over the 5 x 3 real samples only, because padded elements are zero and add
  // nothing, while the angles use the padded sizes 8 and 4. The negative exponent with no scale
  // factor fixes the forward convention; dividing is left to the inverse.
  auto dft = [&](int k1, int k2) {
    std::complex<double> sum = 0;
    for (int yy = 0; yy < 3; ++yy)
      for (int xx = 0; xx < 5; ++xx)
        sum += double(samples[xx + 5 * yy]) * std::polar(1.0, -2 * kPi * (k1 * xx / 8.0 + k2 * yy / 4.0));
    return sum;
  };
  for (int k2 = 0; k2 < 4; ++k2) {
    for (int k1 = 0; k1 < 4; ++k1) {
      const std::complex<double> want = dft(k1, k2);
      // Real and imaginary parts alternate, four complex values per row. k1 = 3, k2 = 2 is at
      // float 2 * (3 + 8) = 22, and the whole array has 2 * 4 * 4 = 32 floats.
      EXPECT_NEAR(main[2 * (k1 + 4 * k2)], want.real(), 1e-3) << k1 << "," << k2;
      EXPECT_NEAR(main[2 * (k1 + 4 * k2) + 1], want.imag(), 1e-3) << k1 << "," << k2;
    }
    // Column k1 = 4 does not fit in the main array and is kept in the plane, one complex value per
    // k2. Columns 5 to 7 are not stored: for real input they are conjugates of stored ones.
    const std::complex<double> nyquist = dft(4, k2);
    EXPECT_NEAR(plane[2 * k2], nyquist.real(), 1e-3);
    EXPECT_NEAR(plane[2 * k2 + 1], nyquist.imag(), 1e-3);
  }
  ForwardTransform_FREE_DATA(out);
}

TEST(ForwardTransform, RecordShapesByKind) {
  struct Case {
    int32_t kind;
    int16_t type;
    int16_t padded[3];
    int16_t transformKind;
    int coefFloats;
    int planeFloats;  // 0: null
  };
  // Sizes are for a 5 x 3 x 1 lattice. The block DCT pads both axes to 8, so it has 64 floats
  // where the other real kinds have 32. The third row asks for the plain FFT on complex samples
  // and gets the full 2 * 32 floats without a plane, the same layout as the explicit complex kind.
  const Case cases[] = {
      {TRANSFORM_FFT, ELEM_U8, {8, 4, 1}, 1, 32, 8},
      {TRANSFORM_FFT_COMPLEX, ELEM_S16, {8, 4, 1}, 1, 64, 0},
      {TRANSFORM_FFT, ELEM_C64, {8, 4, 1}, 1, 64, 0},
      {TRANSFORM_DCT, ELEM_F32, {8, 4, 1}, 2, 32, 0},
      {TRANSFORM_DCT8, ELEM_U8, {8, 8, 1}, 3, 64, 0},
      {TRANSFORM_FHT, ELEM_S32, {8, 4, 1}, 4, 32, 0},
  };
  for (const Case& c : cases) {
    HostLattice lattice(5, 3, 1);
    auto samples = Samples(c.type, 15, 7);
    // Layer 1 instead of 0, so the results must land in the matching slot of the record.
    lattice.SetLayer(1, c.type, samples);
    ForwardBlock setup(0xF, c.kind);
    DataSet* out = ForwardTransform_MAIN_MODULE_FUNC(&setup.block, &lattice.set, nullptr);
    ASSERT_NE(out, nullptr) << c.kind;
    const FrequencyRecord& f = Frequency(out);
    EXPECT_EQ(+f.transformKind, c.transformKind);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(+f.sizes[a], c.padded[a]) << c.kind;
    ASSERT_NE(+f.coefs[1], nullptr);
    ASSERT_EQ(+f.coefs2[1] != nullptr, c.planeFloats > 0) << c.kind;
    // The last float of each buffer is a computed value (a shorter buffer is an
    // out-of-bounds read under the sanitizers).
    EXPECT_TRUE(std::isfinite(f.coefs[1][c.coefFloats - 1])) << c.kind;
    if (c.planeFloats > 0) {
      EXPECT_TRUE(std::isfinite(f.coefs2[1][c.planeFloats - 1])) << c.kind;
    }
    EXPECT_EQ(+f.origLayerTypes[1], c.type);
    EXPECT_EQ(+f.origLayerTypes[3], 0);
    ForwardTransform_FREE_DATA(out);
  }
}

TEST(ForwardTransform, LayerSelection) {
  HostLattice lattice(16, 16, 1);
  auto a = Samples(ELEM_U8, 256, 1), b = Samples(ELEM_C64, 256, 2), c = Samples(ELEM_S8, 256, 3);
  lattice.SetLayer(0, ELEM_U8, a);
  lattice.SetLayer(1, ELEM_C64, b);
  lattice.SetLayer(3, ELEM_S8, c);
  lattice.record.layerTypes[2] = ELEM_S16;  // a type without a buffer
  {
    ForwardBlock none(0, TRANSFORM_FFT);
    DataSet* out = ForwardTransform_MAIN_MODULE_FUNC(&none.block, &lattice.set, nullptr);
    ASSERT_NE(out, nullptr);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(Frequency(out).coefs[k] == nullptr && Frequency(out).coefs2[k] == nullptr);
    // The type of a layer without a buffer is carried over, whereas a layer that has a buffer but
    // is not selected is recorded as type 0, as the next line checks for layer 3.
    EXPECT_EQ(+Frequency(out).origLayerTypes[2], ELEM_S16);
    EXPECT_EQ(+Frequency(out).origLayerTypes[3], 0);
    ForwardTransform_FREE_DATA(out);
  }
  {
    ForwardBlock all(0xF, TRANSFORM_FFT);  // the complex layer goes through the complex FFT
    DataSet* out = ForwardTransform_MAIN_MODULE_FUNC(&all.block, &lattice.set, nullptr);
    ASSERT_NE(out, nullptr);
    const FrequencyRecord& f = Frequency(out);
    EXPECT_NE(+f.coefs2[0], nullptr);
    EXPECT_EQ(+f.coefs2[1], nullptr);
    EXPECT_NE(+f.coefs2[3], nullptr);
    EXPECT_EQ(+f.origLayerTypes[3], ELEM_S8);
    ForwardTransform_FREE_DATA(out);
  }
  // Bits 0 ... 3 choose layers 1 ... 4, higher bits are ignored; no setup means all layers.
  ForwardBlock second(0x2, TRANSFORM_FFT), firstAndThird(0x5, TRANSFORM_FFT), fourth(0xF8, TRANSFORM_FFT);
  // The third slot is false in each row, even where the mask selects it (0xF, 0x5), because that
  // layer has a type but no buffer. 0xF8 has bit 3 set plus higher bits, so it picks the fourth
  // layer alone.
  const struct { SetupBlock* setup; bool transformed[4]; } masks[] = {
      {nullptr, {true, true, false, true}},
      {&second.block, {false, true, false, false}},
      {&firstAndThird.block, {true, false, false, false}},
      {&fourth.block, {false, false, false, true}},
  };
  for (const auto& m : masks) {
    DataSet* out = ForwardTransform_MAIN_MODULE_FUNC(m.setup, &lattice.set, nullptr);
    ASSERT_NE(out, nullptr);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Frequency(out).coefs[k] != nullptr, m.transformed[k]) << k;
    EXPECT_EQ(+Frequency(out).origLayerTypes[3], m.transformed[3] ? ELEM_S8 : 0);
    ForwardTransform_FREE_DATA(out);
  }
  // The real transforms refuse the whole lattice when a selected layer is complex. They do not
  // skip that layer, and the layers that could be transformed leave no blocks behind.
  for (int32_t kind : {TRANSFORM_DCT, TRANSFORM_DCT8, TRANSFORM_FHT}) {
    ForwardBlock real(0xF, kind);
    lattice.item.pending = 1;
    EXPECT_EQ(ForwardTransform_MAIN_MODULE_FUNC(&real.block, &lattice.set, nullptr), nullptr) << kind;
    EXPECT_EQ(fault_heap::LiveBlocks(), 0);
  }
}

TEST(ForwardTransform, UnitAxesAreCompactedButKeptInTheRecord) {
  HostLattice lattice(1, 16, 16);
  auto samples = Samples(ELEM_F32, 256, 4);
  lattice.SetLayer(0, ELEM_F32, samples);
  DataSet* out = ForwardTransform_MAIN_MODULE_FUNC(nullptr, &lattice.set, nullptr);
  ASSERT_NE(out, nullptr);
  // The record keeps the axis order of the lattice, with size 1 still in front, although the
  // transform itself works on the 16 x 16 that remains.
  EXPECT_EQ(+Frequency(out).sizes[0], 1);
  EXPECT_EQ(+Frequency(out).sizes[1], 16);
  EXPECT_EQ(+Frequency(out).sizes[2], 16);
  // The DC coefficient is the sum of the samples.
  double sum = 0;
  for (int i = 0; i < 256; ++i) sum += ValueAt(samples.data(), ELEM_F32, i);
  // Because the forward transform does not scale, the first float is the plain sum. The tolerance
  // grows with it to allow for single precision.
  EXPECT_NEAR(Frequency(out).coefs[0][0], sum, 1e-3 * (1 + std::fabs(sum)));
  ForwardTransform_FREE_DATA(out);
}

TEST(ForwardTransform, Refusals) {
  HostLattice lattice(4, 4, 1);
  auto samples = Samples(ELEM_U8, 16, 5);
  lattice.SetLayer(0, ELEM_U8, samples);
  HostLattice huge(20000, 2, 1);
  huge.SetLayer(0, ELEM_U8, samples);  // never read: refused on its sizes
  HostLattice negative(-4, 4, 1);
  HostSet<VolumeRecord> volume(DATA_VOLUME);
  DataSet empty{0, nullptr, 0};
  ForwardBlock badKind(0xF, 5), negativeKind(0xF, -1);
  SetupBlock noData{nullptr, 8};
  uint32_t maskOnly = 0xF;
  // Four bytes hold the mask but not the kind, so the module has to compare the block's size
  // before it reads its settings.
  SetupBlock shortBlock{&maskOnly, sizeof maskOnly};
  const struct { const char* what; SetupBlock* setup; DataSet* input; } cases[] = {
      {"null input", nullptr, nullptr},
      {"no item", nullptr, &empty},
      {"volume item", nullptr, &volume.set},
      {"kind 5", &badKind.block, &lattice.set},
      {"kind -1", &negativeKind.block, &lattice.set},
      {"setup without data", &noData, &lattice.set},
      {"setup shorter than its settings", &shortBlock, &lattice.set},
      {"padding beyond 16384", nullptr, &huge.set},
      {"negative size", nullptr, &negative.set},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ForwardTransform_MAIN_MODULE_FUNC(c.setup, c.input, nullptr), nullptr) << c.what;
    EXPECT_EQ(fault_heap::LiveBlocks(), 0) << c.what;
  }
  // `lattice` was the input of four refused cases above, and a refusal must leave it unconsumed.
  EXPECT_EQ(+lattice.item.pending, 1u);
  // Done last because it spoils the lattice for further use: an item of the right type whose
  // record is missing is refused too.
  lattice.item.record = nullptr;
  EXPECT_EQ(ForwardTransform_MAIN_MODULE_FUNC(nullptr, &lattice.set, nullptr), nullptr);
}

TEST(TransformModules, RoundTripsEveryKindAndElementType) {
  for (int32_t kind = TRANSFORM_FFT; kind <= TRANSFORM_FHT; ++kind)
    for (int16_t type : {ELEM_U8, ELEM_S8, ELEM_S16, ELEM_S32, ELEM_F32, ELEM_F64})
      ExpectRoundTrip(5, 3, 2, type, kind);
  // Complex samples go with the two FFT kinds only, since the DCT, block DCT and Hartley kinds
  // refuse them.
  for (int32_t kind : {TRANSFORM_FFT, TRANSFORM_FFT_COMPLEX}) ExpectRoundTrip(6, 4, 1, ELEM_C64, kind);
}

TEST(TransformModules, RoundTripsShapes) {
  // These cover a single element, where no axis is left to transform, unit axes before, between
  // and after the others, sizes that need no padding for the FFT, and sizes just above a power of
  // two (9 and 17), where padding is largest.
  const int16_t shapes[][3] = {{1, 1, 1}, {2, 1, 1}, {1, 7, 1}, {16, 8, 4}, {4, 8, 2}, {3, 1, 9}, {9, 17, 3}};
  for (const auto& s : shapes)
    for (int32_t kind = TRANSFORM_FFT; kind <= TRANSFORM_FHT; ++kind) ExpectRoundTrip(s[0], s[1], s[2], ELEM_S16, kind);
}

TEST(InverseTransform, ThePaddedExampleComesBackToTheTruncationRule) {
  // 5 x 3 U8 through the packed FFT: the working result is divided by 16 (E = 32, scale
  // E / 2) and truncated, so a value a little below an integer drops by one.
  HostLattice lattice(5, 3, 1);
  std::vector<uint8_t> samples(15);
  // Runs from 0 to 238, so nearly the full U8 range is used without overflow.
  for (int i = 0; i < 15; ++i) samples[i] = static_cast<uint8_t>(17 * i);
  lattice.SetLayer(0, ELEM_U8, samples);
  DataSet* frequency = ForwardTransform_MAIN_MODULE_FUNC(nullptr, &lattice.set, nullptr);
  ASSERT_NE(frequency, nullptr);
  HostSet<FrequencyRecord> stored(DATA_FREQUENCY);
  std::memcpy(&stored.record, &Frequency(frequency), sizeof(FrequencyRecord));
  DataSet* back = InverseTransform_MAIN_MODULE_FUNC(nullptr, &stored.set, nullptr);
  ASSERT_NE(back, nullptr);
  const auto* out = static_cast<const uint8_t*>(Lattice(back).layers[0]);
  // The sum is computed as int, so a 0 that wrapped round to 255 gives 256 and fails instead of
  // passing as one below.
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(out[i] == samples[i] || out[i] + 1 == samples[i]) << i;
  InverseTransform_FREE_DATA(back);
  ForwardTransform_FREE_DATA(frequency);
}

TEST(InverseTransform, MixedPackedAndComplexLayers) {
  HostLattice lattice(8, 8, 1);
  auto real = Samples(ELEM_S16, 64, 1), complex = Samples(ELEM_C64, 64, 2);
  lattice.SetLayer(0, ELEM_S16, real);
  lattice.SetLayer(1, ELEM_C64, complex);
  DataSet* frequency = ForwardTransform_MAIN_MODULE_FUNC(nullptr, &lattice.set, nullptr);
  ASSERT_NE(frequency, nullptr);
  HostSet<FrequencyRecord> stored(DATA_FREQUENCY);
  std::memcpy(&stored.record, &Frequency(frequency), sizeof(FrequencyRecord));
  // Confirms the mix this test depends on: layer 0 has a plane and layer 1 has none, so the
  // inverse must choose the packed or complex path per layer and not once per record.
  ASSERT_NE(+stored.record.coefs2[0], nullptr);
  ASSERT_EQ(+stored.record.coefs2[1], nullptr);
  DataSet* back = InverseTransform_MAIN_MODULE_FUNC(nullptr, &stored.set, nullptr);
  ASSERT_NE(back, nullptr);
  for (int i = 0; i < 64; ++i) {
    EXPECT_NEAR(ValueAt(Lattice(back).layers[0], ELEM_S16, i), ValueAt(real.data(), ELEM_S16, i), 1.0);
    // Part 1 is compared because a complex layer sent through a real path would lose its imaginary
    // values.
    EXPECT_NEAR(ValueAt(Lattice(back).layers[1], ELEM_C64, i, 1), ValueAt(complex.data(), ELEM_C64, i, 1), 1e-4);
  }
  InverseTransform_FREE_DATA(back);
  ForwardTransform_FREE_DATA(frequency);
}

TEST(InverseTransform, LayerTypesComeBackForLayersWithoutCoefficients) {
  // Only layer 4 is stored: a Hartley spectrum with just its DC term, which comes back
  // as the constant 40 / E = 5 over the 3 x 2 lattice.
  HostSet<FrequencyRecord> stored(DATA_FREQUENCY);
  FrequencyRecord& r = stored.record;
  r.transformKind = 4;
  const int16_t sizes[3] = {4, 2, 1}, orig[3] = {3, 2, 1}, types[4] = {ELEM_U8, ELEM_S16, ELEM_F32, ELEM_S8};
  std::memcpy(r.sizes, sizes, sizeof sizes);
  std::memcpy(r.origSizes, orig, sizeof orig);
  std::memcpy(r.origLayerTypes, types, sizeof types);
  std::vector<float> coefs(8, 0.0f);
  coefs[0] = 40.0f;
  r.coefs[3] = coefs.data();
  DataSet* back = InverseTransform_MAIN_MODULE_FUNC(nullptr, &stored.set, nullptr);
  ASSERT_NE(back, nullptr);
  const LatticeRecord& out = Lattice(back);
  // Types are restored for all four layers, but a buffer is created just for the one with
  // coefficients.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(+out.layerTypes[k], types[k]) << k;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(+out.layers[k], nullptr) << k;
  ASSERT_NE(+out.layers[3], nullptr);
  // Exact equality is possible here: 40 / 8 has no rounding error, so truncation cannot drop it to
  // 4.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ValueAt(out.layers[3], ELEM_S8, i), 5.0) << i;
  InverseTransform_FREE_DATA(back);
}

TEST(TransformModules, AnEmptyAxisIsPaddedToOneAndStaysEmpty) {
  // Size 0 pads to 1, no sample of it is read, and the lattice comes back with size 0.
  HostLattice lattice(4, 0, 2);
  // One element of 200 stands where no sample may be read. If it were read, the coefficients below
  // would not all be zero.
  std::vector<uint8_t> unread(1, 200);
  lattice.SetLayer(0, ELEM_U8, unread);
  for (int32_t kind = TRANSFORM_FFT; kind <= TRANSFORM_FHT; ++kind) {
    SCOPED_TRACE(kind);
    ForwardBlock setup(0x1, kind);
    DataSet* frequency = ForwardTransform_MAIN_MODULE_FUNC(&setup.block, &lattice.set, nullptr);
    ASSERT_NE(frequency, nullptr);
    const FrequencyRecord& f = Frequency(frequency);
    // The block DCT gives 8 x 1 x 8 and the others 4 x 1 x 2, so the empty axis becomes 1 even
    // where non-empty sizes are rounded up to 8.
    const int16_t padded[3] = {kind == TRANSFORM_DCT8 ? int16_t{8} : int16_t{4}, 1, kind == TRANSFORM_DCT8 ? int16_t{8} : int16_t{2}};
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(+f.sizes[a], padded[a]) << a;
      EXPECT_EQ(+f.origSizes[a], +lattice.record.sizes[a]) << a;
    }
    const int floats = padded[0] * padded[2] * (kind == TRANSFORM_FFT_COMPLEX ? 2 : 1);
    for (int i = 0; i < floats; ++i) EXPECT_EQ(f.coefs[0][i], 0.0f) << i;
    HostSet<FrequencyRecord> stored(DATA_FREQUENCY);
    std::memcpy(&stored.record, &f, sizeof(FrequencyRecord));
    DataSet* back = InverseTransform_MAIN_MODULE_FUNC(nullptr, &stored.set, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(+Lattice(back).sizes[1], 0);
    // A layer with zero elements still gets a buffer pointer, so null keeps its meaning of "no
    // layer".
    EXPECT_NE(+Lattice(back).layers[0], nullptr);
    InverseTransform_FREE_DATA(back);
    ForwardTransform_FREE_DATA(frequency);
  }
}

TEST(InverseTransform, Refusals) {
  // 256 floats cover the largest array a case describes, a complex 8 x 8 spectrum of 128 floats,
  // so each refusal comes from the record's fields and not from short data.
  std::vector<float> coefs(256, 1.0f);
  // Builds a record with one layer on the heap; the caller deletes it. `y` serves as both stored
  // and original size, so only the x axis can disagree.
  auto record = [&](int16_t kind, int16_t x, int16_t y, int16_t ox, int16_t type, bool packed) {
    auto* set = new HostSet<FrequencyRecord>(DATA_FREQUENCY);
    FrequencyRecord& r = set->record;
    r.transformKind = kind;
    const int16_t sizes[3] = {x, y, 1}, orig[3] = {ox, y, 1};
    std::memcpy(r.sizes, sizes, sizeof sizes);
    std::memcpy(r.origSizes, orig, sizeof orig);
    r.coefs[0] = coefs.data();
    if (packed) r.coefs2[0] = coefs.data();
    r.origLayerTypes[0] = type;
    return set;
  };
  const struct { const char* what; int16_t kind, x, y, ox, type; bool packed = false; } cases[] = {
      {"block DCT on 12 x 8", 3, 12, 8, 12, ELEM_U8},
      {"FFT on 8 x 6", 1, 8, 6, 8, ELEM_U8},
      {"stored size 0", 1, 0, 8, 0, ELEM_U8},
      {"kind 0", 0, 8, 8, 8, ELEM_U8},
      {"kind 5", 5, 8, 8, 8, ELEM_U8},
      {"lattice larger than the grid", 2, 8, 8, 9, ELEM_U8},
      {"negative lattice size", 4, 8, 8, -1, ELEM_U8},
      {"no element type", 4, 8, 8, 8, ELEM_NONE},
      {"unknown element type", 2, 8, 8, 8, 7},
      {"one element stored as a packed half spectrum", 1, 1, 1, 1, ELEM_U8, true},
  };
  for (const auto& c : cases) {
    HostSet<FrequencyRecord>* set = record(c.kind, c.x, c.y, c.ox, c.type, c.packed);
    EXPECT_EQ(InverseTransform_MAIN_MODULE_FUNC(nullptr, &set->set, nullptr), nullptr) << c.what;
    // A refused record stays unconsumed, as in the forward module.
    EXPECT_EQ(+set->item.pending, 1u) << c.what;
    EXPECT_EQ(fault_heap::LiveBlocks(), 0) << c.what;
    delete set;
  }
  // A valid lattice set is the wrong input type for the inverse.
  HostLattice lattice(2, 2, 1);
  EXPECT_EQ(InverseTransform_MAIN_MODULE_FUNC(nullptr, &lattice.set, nullptr), nullptr);
  EXPECT_EQ(InverseTransform_MAIN_MODULE_FUNC(nullptr, nullptr, nullptr), nullptr);
}

TEST(TransformModules, EveryFailedAllocationReleasesEverything) {
  // Output buffers of the two layers below per kind: the packed FFT takes two each
  // (coefficients and NyquistPlane), the others one.
  const long buffers[] = {4, 2, 2, 2, 2};
  for (int32_t kind = TRANSFORM_FFT; kind <= TRANSFORM_FHT; ++kind) {
    SCOPED_TRACE(kind);
    HostLattice lattice(6, 5, 3);
    auto a = Samples(ELEM_U8, 90, 1), b = Samples(ELEM_F64, 90, 2);
    lattice.SetLayer(0, ELEM_U8, a);
    lattice.SetLayer(2, ELEM_F64, b);
    ForwardBlock setup(0xF, kind);
    // The requests of the output set alone: no layer and no table.
    ForwardBlock bare(0, TRANSFORM_DCT8);
    fault_heap::Reset();
    ForwardTransform_FREE_DATA(ForwardTransform_MAIN_MODULE_FUNC(&bare.block, &lattice.set, nullptr));
    // The number of the last request that creates an output buffer: those of the bare set plus
    // this kind's buffers. If the set takes n requests, the packed FFT ends at n + 4 and the other
    // kinds at n + 2.
    const long lastBuffer = fault_heap::Requests() + buffers[kind];
    // The input is consumed once every output buffer exists; a later failure leaves it so.
    long failing = 0;
    SweepAllocations(
        [&] {
          ++failing;
          // Attempts that fail late leave `pending` at 0, so it is set again before each attempt;
          // otherwise the check after an early failure would see the previous result.
          lattice.item.pending = 1;
          return static_cast<void*>(ForwardTransform_MAIN_MODULE_FUNC(&setup.block, &lattice.set, nullptr));
        },
        [](void* set) { ForwardTransform_FREE_DATA(static_cast<DataSet*>(set)); },
        [&] { EXPECT_EQ(+lattice.item.pending, failing > lastBuffer ? 0u : 1u) << "request " << failing << " failed"; });

    DataSet* frequency = ForwardTransform_MAIN_MODULE_FUNC(&setup.block, &lattice.set, nullptr);
    ASSERT_NE(frequency, nullptr);
    HostSet<FrequencyRecord> stored(DATA_FREQUENCY);
    std::memcpy(&stored.record, &Frequency(frequency), sizeof(FrequencyRecord));
    // The frequency set is still alive and feeds the inverse, so the sweep must return to this
    // count instead of to zero.
    const long baseline = fault_heap::LiveBlocks();
    fault_heap::Reset();
    // The inverse differs from the forward module here: whichever request fails, its input stays
    // pending. That is why this sweep does not set the flag again between attempts.
    SweepAllocations([&] { return static_cast<void*>(InverseTransform_MAIN_MODULE_FUNC(nullptr, &stored.set, nullptr)); },
                     [](void* set) { InverseTransform_FREE_DATA(static_cast<DataSet*>(set)); },
                     [&] { EXPECT_EQ(+stored.item.pending, 1u); });
    EXPECT_EQ(fault_heap::LiveBlocks(), baseline);
    ForwardTransform_FREE_DATA(frequency);
  }
}
