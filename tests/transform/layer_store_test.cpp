#include <gtest/gtest.h>

#include <cmath>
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
  std::vector<unsigned char> out(8, 0xEE);
  float* workArrays[1] = {work.data()};
  void* targets[1] = {out.data()};
  const int16_t sizes[3] = {1, 1, 1};
  const int16_t types[1] = {type};
  StoreFloatLayers(workArrays, targets, sizes, sizes, types, 1, 1.0f);
  return out;
}

template <typename T>
T As(const std::vector<unsigned char>& bytes) {
  T value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

}  // namespace

TEST(LayerStore, TruncatesTowardZeroAndSaturates) {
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
      default: got = As<int32_t>(bytes); break;
    }
    EXPECT_EQ(got, c.expected) << c.q << " as type " << c.type;
  }
}

TEST(LayerStore, FloatsKeepTheirValueWithinTheFiniteRange) {
  EXPECT_EQ(As<float>(StoreOne(-5.25f, ELEM_F32)), -5.25f);
  EXPECT_EQ(As<float>(StoreOne(std::numeric_limits<float>::infinity(), ELEM_F32)), std::numeric_limits<float>::max());
  EXPECT_EQ(As<double>(StoreOne(0.1f, ELEM_F64)), static_cast<double>(0.1f));
  EXPECT_EQ(As<double>(StoreOne(-std::numeric_limits<float>::infinity(), ELEM_F64)),
            -std::numeric_limits<double>::max());
  const auto complexBytes = StoreOne(2.5f, ELEM_C64);
  float pair[2];
  std::memcpy(pair, complexBytes.data(), sizeof pair);
  EXPECT_EQ(pair[0], 2.5f);
  EXPECT_EQ(pair[1], 0.0f);
  EXPECT_EQ(As<uint8_t>(StoreOne(std::nanf(""), ELEM_U8)), 0);
}

TEST(LayerStore, CropsScalesAndConvertsInPlace) {
  // A 4 x 2 complex working grid cropped to 3 x 2, scale 2, stored as S16 over itself.
  std::vector<float> work(16);
  for (int i = 0; i < 8; ++i) {
    work[2 * i] = static_cast<float>(10 * i + 1);
    work[2 * i + 1] = 99.0f;
  }
  float* workArrays[1] = {work.data()};
  void* targets[1] = {work.data()};
  const int16_t sizes[3] = {4, 2, 1}, origSizes[3] = {3, 2, 1};
  const int16_t types[1] = {ELEM_S16};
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
  EXPECT_EQ(cwork, (std::vector<float>{2.0f, -4.0f, 1.0f, 3.0f}));
}
