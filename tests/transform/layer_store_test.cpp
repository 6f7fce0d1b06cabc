#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "vexlar/records.h"
#include "transform/layer_store.h"

namespace {

// Stores one float through StoreFloatLayers with scale 1 into a one-element layer of
// `type`, and returns the stored bytes.
std::vector<unsigned char> StoreOne(float value, int16_t type) {
  std::vector<float> work = {value};
  // Eight bytes hold the widest types used here, a double or a pair of floats; the filler keeps
  // unwritten bytes from passing as zeros.
  std::vector<unsigned char> out(8, 0xEE);
  float* workArrays[1] = {work.data()};
  void* targets[1] = {out.data()};
  const int16_t sizes[3] = {1, 1, 1};
  const int16_t types[1] = {type};
  StoreFloatLayers(workArrays, targets, sizes, sizes, types, 1, 1.0f);
  return out;
}

// The conversion rule on its own: NaN is 0, everything else truncates toward zero and
// saturates at T's limits.
template <typename T>
T Expected(float q) {
  // NaN has to be handled first: it fails both comparisons below and would reach the cast, where
  // its conversion to an integer is undefined.
  if (std::isnan(q)) return 0;
  // A double holds the limits of each integer type used here exactly, whereas a float would round
  // 2147483647 up to 2147483648.
  const double t = std::trunc(static_cast<double>(q));
  const double lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
  // Clamping comes before the cast, since converting an out-of-range value is undefined. For
  // int8_t, 300 becomes 127 and -128.5 has already been truncated to -128.
  return static_cast<T>(t < lo ? lo : (t > hi ? hi : t));
}

// Working values that hit every case of the rule, repeated at shifting offsets so that each
// lands in every lane of a vector group and in the row's tail.
std::vector<float> EdgeValues() {
  const float inf = std::numeric_limits<float>::infinity();
  const float base[] = {std::nanf(""), inf, -inf, -0.5f, 0.5f, -1.0f, -0.0f, 0.99999994f,
                        127.0f, 127.5f, 128.0f, -128.0f, -128.5f, -129.0f, 255.0f, 255.99998f, 256.0f,
                        32767.0f, 32767.5f, 32768.0f, -32768.0f, -32768.5f, -32769.0f, 2147483520.0f,
                        2147483648.0f, -2147483648.0f, -2147483904.0f, 3.0e38f, -3.0e38f, 1.0e-40f, 1.5f};
  std::vector<float> values;
  // The list has 31 values, one less than a multiple of 8, so each repeat starts one lane earlier
  // in a group of 8 and nine repeats visit each lane. Odd repeats are doubled, which turns 3.0e38
  // into infinity.
  for (int shift = 0; shift < 9; ++shift)
    for (const float v : base) values.push_back(v * static_cast<float>(1 + shift % 2));
  return values;
}

// Stores `values` scaled by `scale` as real or complex working rows (two rows, the second
// cropped by one) into T, once into a fresh array and once over the working array itself,
// and checks every element against Expected.
template <typename T>
void CheckIntegerRows(int16_t type, bool complexWork, float scale) {
  const std::vector<float> values = EdgeValues();
  const int16_t width = static_cast<int16_t>(values.size()), kept = static_cast<int16_t>(width - 1);
  const int stride = complexWork ? 2 : 1;
  // In complex work the imaginary slots keep the 7, which would show up in the results if the
  // store read them.
  std::vector<float> work(static_cast<size_t>(2 * width * stride), 7.0f);
  // The store divides by `scale` again. Scales 1 and 4 are powers of two, so ordinary values come
  // back exactly; a value that overflows to infinity still saturates at the same limit.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < width; ++x) work[static_cast<size_t>((y * width + x) * stride)] = values[static_cast<size_t>(x)] * scale;
  // Working rows are `width` elements apart but stored rows only `kept`, so a store that skipped
  // the crop would shift the second row.
  const int16_t sizes[3] = {width, 2, 1}, origSizes[3] = {kept, 2, 1};
  const int16_t types[1] = {type};
  std::vector<T> fresh(static_cast<size_t>(2 * kept));
  for (const bool inPlace : {false, true}) {
    // A new copy for each pass, because storing in place overwrites the working values.
    std::vector<float> copy = work;
    float* workArrays[1] = {copy.data()};
    void* targets[1] = {inPlace ? static_cast<void*>(copy.data()) : static_cast<void*>(fresh.data())};
    if (complexWork) StoreComplexLayers(workArrays, targets, sizes, origSizes, types, 1, scale);
    else StoreFloatLayers(workArrays, targets, sizes, origSizes, types, 1, scale);
    std::vector<T> stored(fresh.size());
    // The in-place target is float storage, so its bytes are copied into a T array instead of
    // being read through a T pointer.
    std::memcpy(stored.data(), targets[0], stored.size() * sizeof(T));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < kept; ++x) {
        const float q = values[static_cast<size_t>(x)];
        EXPECT_EQ(stored[static_cast<size_t>(y * kept + x)], Expected<T>(q))
            << q << " at " << x << " as type " << type << (complexWork ? " complex" : "") << (inPlace ? " in place" : "");
      }
  }
}

// Stores EdgeValues times `scale` as real or complex working rows into F32, fresh and over
// the working array, and checks every element bit for bit against the plain quotient
// limited to the finite range.
void CheckFloatRows(bool complexWork, float scale) {
  const std::vector<float> values = EdgeValues();
  const int16_t width = static_cast<int16_t>(values.size()), kept = static_cast<int16_t>(width - 1);
  const int stride = complexWork ? 2 : 1;
  std::vector<float> work(static_cast<size_t>(width * stride), 7.0f);
  for (int x = 0; x < width; ++x) work[static_cast<size_t>(x * stride)] = values[static_cast<size_t>(x)] * scale;
  const int16_t sizes[3] = {width, 1, 1}, origSizes[3] = {kept, 1, 1};
  const int16_t types[1] = {ELEM_F32};
  std::vector<float> fresh(static_cast<size_t>(kept));
  for (const bool inPlace : {false, true}) {
    std::vector<float> copy = work;
    float* workArrays[1] = {copy.data()};
    float* target = inPlace ? copy.data() : fresh.data();
    void* targets[1] = {target};
    if (complexWork) StoreComplexLayers(workArrays, targets, sizes, origSizes, types, 1, scale);
    else StoreFloatLayers(workArrays, targets, sizes, origSizes, types, 1, scale);
    for (int x = 0; x < kept; ++x) {
      const float most = std::numeric_limits<float>::max();
      const float q = work[static_cast<size_t>(x * stride)] / scale;
      const float expected = q > most ? most : (q < -most ? -most : q);
      uint32_t got, want;
      std::memcpy(&got, &target[x], sizeof got);
      std::memcpy(&want, &expected, sizeof want);
      EXPECT_EQ(got, want) << q << " at " << x << " scale " << scale << (complexWork ? " complex" : "")
                           << (inPlace ? " in place" : "");
    }
  }
}

template <typename T>
T As(const std::vector<unsigned char>& bytes) {
  T value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

}  // namespace

TEST(LayerStore, TruncatesTowardZeroAndSaturates) {
  // The expected values are doubles so that one column can hold the limits of every type in the
  // table, including 2147483647.
  const struct { float q; int16_t type; double expected; } cases[] = {
      {254.99f, ELEM_U8, 254}, {255.5f, ELEM_U8, 255}, {-0.5f, ELEM_U8, 0},   {-3.0f, ELEM_U8, 0},
      {-3.7f, ELEM_S8, -3},    {-200.0f, ELEM_S8, -128}, {300.0f, ELEM_S8, 127}, {127.9f, ELEM_S8, 127},
      {-32768.9f, ELEM_S16, -32768}, {40000.0f, ELEM_S16, 32767}, {-1.999f, ELEM_S16, -1},
      {2147483648.0f, ELEM_S32, 2147483647.0}, {-2147483648.0f, ELEM_S32, -2147483648.0},
      {-3.0e9f, ELEM_S32, -2147483648.0}, {1000.75f, ELEM_S32, 1000},
  };
  for (const auto& c : cases) {
    const auto bytes = StoreOne(c.q, c.type);
    double got = 0;
    switch (c.type) {
      case ELEM_U8: got = As<uint8_t>(bytes); break;
      case ELEM_S8: got = As<int8_t>(bytes); break;
      case ELEM_S16: got = As<int16_t>(bytes); break;
      // The only type left in the table is ELEM_S32.
      default: got = As<int32_t>(bytes); break;
    }
    EXPECT_EQ(got, c.expected) << c.q << " as type " << c.type;
  }
}

TEST(LayerStore, RowsOfEveryIntegerTypeFollowTheRuleOnEveryEdge) {
  for (const bool complexWork : {false, true})
    for (const float scale : {1.0f, 4.0f}) {
      CheckIntegerRows<uint8_t>(ELEM_U8, complexWork, scale);
      CheckIntegerRows<int8_t>(ELEM_S8, complexWork, scale);
      CheckIntegerRows<int16_t>(ELEM_S16, complexWork, scale);
      CheckIntegerRows<int32_t>(ELEM_S32, complexWork, scale);
    }
}

TEST(LayerStore, FloatsKeepTheirValueWithinTheFiniteRange) {
  EXPECT_EQ(As<float>(StoreOne(-5.25f, ELEM_F32)), -5.25f);
  // Infinity is stored as the largest finite value of the target type: the float limit here, the
  // double limit for ELEM_F64 below.
  EXPECT_EQ(As<float>(StoreOne(std::numeric_limits<float>::infinity(), ELEM_F32)), std::numeric_limits<float>::max());
  // The double must equal the widened float 0.1f, not the closer double 0.1.
  EXPECT_EQ(As<double>(StoreOne(0.1f, ELEM_F64)), static_cast<double>(0.1f));
  EXPECT_EQ(As<double>(StoreOne(-std::numeric_limits<float>::infinity(), ELEM_F64)),
            -std::numeric_limits<double>::max());
  const auto complexBytes = StoreOne(2.5f, ELEM_C64);
  float pair[2];
  std::memcpy(pair, complexBytes.data(), sizeof pair);
  EXPECT_EQ(pair[0], 2.5f);
  // Real work has no imaginary part, so a complex layer receives 0 for it.
  EXPECT_EQ(pair[1], 0.0f);
  EXPECT_EQ(As<uint8_t>(StoreOne(std::nanf(""), ELEM_U8)), 0);
}

// Power-of-two scales (the transforms' own, down to results below the normal range) and
// one that is not.
TEST(LayerStore, FloatRowsEqualThePlainQuotientBitForBit) {
  for (const bool complexWork : {false, true})
    for (const float scale : {1.0f, 4.0f, 0x1p24f, 0x1p100f, 3.0f}) CheckFloatRows(complexWork, scale);
}

TEST(LayerStore, CropsScalesAndConvertsInPlace) {
  // A 4 x 2 complex working grid cropped to 3 x 2, scale 2, stored as S16 over itself.
  std::vector<float> work(16);
  // The real parts run 1, 11, 21 and so on to 71; the 99 in each imaginary part must not reach the
  // S16 output.
  for (int i = 0; i < 8; ++i) {
    work[2 * i] = static_cast<float>(10 * i + 1);
    work[2 * i + 1] = 99.0f;
  }
  float* workArrays[1] = {work.data()};
  void* targets[1] = {work.data()};
  const int16_t sizes[3] = {4, 2, 1}, origSizes[3] = {3, 2, 1};
  const int16_t types[1] = {ELEM_S16};
  // Elements 3 and 7, with values 31 and 71, fall in the cropped column. An output element takes 2
  // bytes and an input element 8, so a front-to-back pass does not overwrite input it has yet to
  // read.
  StoreComplexLayers(workArrays, targets, sizes, origSizes, types, 1, 2.0f);
  int16_t stored[6];
  std::memcpy(stored, work.data(), sizeof stored);
  const int16_t expected[6] = {0, 5, 10, 20, 25, 30};  // (1, 11, 21, 41, 51, 61) / 2, truncated
  for (int i = 0; i < 6; ++i) EXPECT_EQ(stored[i], expected[i]) << i;

  // Complex output keeps both parts.
  std::vector<float> cwork = {4.0f, -8.0f, 2.0f, 6.0f};
  float* cArrays[1] = {cwork.data()};
  void* cTargets[1] = {cwork.data()};
  const int16_t csizes[3] = {2, 1, 1};
  const int16_t ctypes[1] = {ELEM_C64};
  StoreComplexLayers(cArrays, cTargets, csizes, csizes, ctypes, 1, 2.0f);
  // The scale divides real and imaginary parts alike: 4 and -8 become 2 and -4.
  EXPECT_EQ(cwork, (std::vector<float>{2.0f, -4.0f, 1.0f, 3.0f}));
}
