// The rasterisation of the band, pinned by worked examples on small grids, and checked
// against the Euclidean distance on larger ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "filter/frequency_fixture.h"
#include "filter/radius_band.h"
#include "filter/radius_bounds.h"
#include "vexlar/entry_points.h"
#include "support/fault_heap.h"

namespace {

// Runs the filter with the given bounds on layer 0 and returns its picture.
std::vector<std::string> Filtered(HostFrequency& in, int32_t low, int32_t high) {
  // Value initialisation keeps the settings other than the two bounds from being indeterminate. A
  // refused call returns the single row "refused", which a comparison reports as an ordinary
  // mismatch. The picture must be taken before Filter_FREE_DATA releases the record it reads.
  FilterSetup settings{};
  settings.low = low;
  settings.high = high;
  SetupBlock setup{&settings, static_cast<int32_t>(sizeof settings)};
  DataSet* out = Filter_MAIN_MODULE_FUNC(&setup, &in.set, nullptr);
  if (out == nullptr) return {"refused"};
  std::vector<std::string> picture = Picture(in, *static_cast<FrequencyRecord*>(out->items[0].record), 0);
  Filter_FREE_DATA(out);
  return picture;
}

// Characters other than 'X' and '.' pass through, so the bar in packed pictures stays in place:
// "XX..|." becomes "..XX|X".
std::vector<std::string> Complement(std::vector<std::string> picture) {
  for (std::string& row : picture)
    for (char& c : row) c = c == 'X' ? '.' : c == '.' ? 'X' : c;
  return picture;
}

// One filter call and its expected picture. For kinds 1, 2 and 4 a bound b means the radius (b -
// 1) * n / 1024 on the longest axis of n points, doubled for kind 2 and rounded down: 257 on 8
// points gives 256 * 8 / 1024 = 2. Bound 0 gives -1, below every distance. For kind 3, (b - 1) /
// 128 picks a table row instead. A low above high asks for a band-stop. The rows run along axis 1
// first and then axis 2, so a 4 x 4 x 8 grid has 32 of them.
struct BandCase {
  const char* name;
  int16_t kind;
  int16_t sizes[3];
  LayerForm form;
  int32_t low, high;
  std::vector<std::string> rows;  // along axis 1; 'X' kept, '.' cleared
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

// Both strings must be defined before kBandCases, which copies them: objects initialised at run
// time are set up in order of definition.
const std::string kCleared8 = "........";
const std::string kKept8 = "XXXXXXXX";

// The trace decides, not the exact distance: at radius 2 on 8 x 8, row 1 is "XXX...XX" and keeps x
// = 2 although that point is sqrt 5, about 2.24, away. Columns 6 and 7 are the mirrored indices -2
// and -1 of the FFT; the DCT has no mirrored half. A shorter axis samples the grid of the longest
// one: the 8 x 4 picture consists of rows 0, 2, 4 and 6 of the 8 x 8 one. The block DCT repeats
// its pattern every 8 points, and bound 1 keeps nothing there, not even index 0.
const BandCase kBandCases[] = {
    {"complex FFT 8x8, radius 2", 1, {8, 8, 1}, LayerForm::Complex, 0, 257,
     {"XXX...XX", "XXX...XX", "XX.....X", kCleared8, kCleared8, kCleared8, "XX.....X", "XXX...XX"}},
    {"complex FFT 8x8, band-stop radius 2", 1, {8, 8, 1}, LayerForm::Complex, 257, 0,
     {"...XXX..", "...XXX..", "..XXXXX.", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "..XXXXX.", "...XXX.."}},
    {"complex FFT 8x8, ring of radius 2", 1, {8, 8, 1}, LayerForm::Complex, 257, 257,
     {"..X...X.", "..X...X.", "XX.....X", kCleared8, kCleared8, kCleared8, "XX.....X", "..X...X."}},
    {"complex FFT 8x8, no bound at all", 1, {8, 8, 1}, LayerForm::Complex, 0, 0,
     {kCleared8, kCleared8, kCleared8, kCleared8, kCleared8, kCleared8, kCleared8, kCleared8}},
    {"complex FFT 8x8, radius 0", 1, {8, 8, 1}, LayerForm::Complex, 0, 1,
     {"X.......", kCleared8, kCleared8, kCleared8, kCleared8, kCleared8, kCleared8, kCleared8}},
    {"DCT 8x8, radius 0", 2, {8, 8, 1}, LayerForm::Real, 0, 1,
     {"X.......", kCleared8, kCleared8, kCleared8, kCleared8, kCleared8, kCleared8, kCleared8}},
    {"FHT 8x8, radius 0", 4, {8, 8, 1}, LayerForm::Real, 0, 1,
     {"X.......", kCleared8, kCleared8, kCleared8, kCleared8, kCleared8, kCleared8, kCleared8}},
    {"block DCT 8x8, row 0", 3, {8, 8, 1}, LayerForm::Real, 0, 1,
     {kCleared8, kCleared8, kCleared8, kCleared8, kCleared8, kCleared8, kCleared8, kCleared8}},
    {"packed FFT 8x8, radius 4", 1, {8, 8, 1}, LayerForm::Packed, 0, 513,
     {"XXXX|X", "XXXX|X", "XXXX|.", "XXXX|.", "XX..|.", "XXXX|.", "XXXX|.", "XXXX|X"}},
    {"packed FFT 8x8, radius 0", 1, {8, 8, 1}, LayerForm::Packed, 0, 1,
     {"X...|.", "....|.", "....|.", "....|.", "....|.", "....|.", "....|.", "....|."}},
    // Line y + 4z; the walk along axis 2 halves its radii for axis 1.
    {"packed FFT 4x4x8, radius 4 on the grid of 8", 1, {4, 4, 8}, LayerForm::Packed, 0, 513,
     {"XX|X", "XX|X", "XX|.", "XX|X", "XX|X", "XX|X", "XX|.", "XX|X", "XX|.", "X.|.", "..|.",
      "X.|.", "XX|.", "X.|.", "..|.", "X.|.", "X.|.", "..|.", "..|.", "..|.", "XX|.", "X.|.",
      "..|.", "X.|.", "XX|.", "X.|.", "..|.", "X.|.", "XX|X", "XX|X", "XX|.", "XX|X"}},
    {"DCT 8x8, radius 4", 2, {8, 8, 1}, LayerForm::Real, 0, 257,
     {"XXXXX...", "XXXXX...", "XXXX....", "XXXX....", "XX......", kCleared8, kCleared8, kCleared8}},
    {"FHT 16, radius 4", 4, {16, 1, 1}, LayerForm::Real, 0, 257, {"XXXXX.......XXXX"}},
    {"complex FFT 8, band 8 ... 13", 1, {8, 1, 1}, LayerForm::Complex, 1025, 1774, {kCleared8}},
    {"complex FFT 4x8, radius 2 on the grid of 8", 1, {4, 8, 1}, LayerForm::Complex, 0, 257,
     {"XX.X", "XX.X", "X...", "....", "....", "....", "X...", "XX.X"}},
    {"complex FFT 8x4, every other grid column", 1, {8, 4, 1}, LayerForm::Complex, 0, 257,
     {"XXX...XX", "XX.....X", kCleared8, "XX.....X"}},
    {"complex FFT 1x8x8 compacts to 8x8", 1, {1, 8, 8}, LayerForm::Complex, 0, 257,
     {"XXX...XX", "XXX...XX", "XX.....X", kCleared8, kCleared8, kCleared8, "XX.....X", "XXX...XX"}},
    {"block DCT 8x8, row 8", 3, {8, 8, 1}, LayerForm::Real, 0, 1025,
     {"XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXXX", "XXXXXXX.", "XXXXXX..", "XXXXX..."}},
    {"block DCT 8x8, row 4", 3, {8, 8, 1}, LayerForm::Real, 0, 513,
     {"XXXXX...", "XXXXX...", "XXXX....", "XXXX....", "XX......", kCleared8, kCleared8, kCleared8}},
    {"block DCT 16x8, every block alike", 3, {16, 8, 1}, LayerForm::Real, 0, 513,
     {"XXXXX...XXXXX...", "XXXXX...XXXXX...", "XXXX....XXXX....", "XXXX....XXXX....", "XX......XX......",
      "................", "................", "................"}},
    {"block DCT 8x16, rows repeat per block", 3, {8, 16, 1}, LayerForm::Real, 513, 1025,
     {"....XXXX", "....XXXX", "...XXXXX", "..XXXXXX", "XXXXXXXX", "XXXXXXX.", "XXXXXX..", "XXXXX...",
      "....XXXX", "....XXXX", "...XXXXX", "..XXXXXX", "XXXXXXXX", "XXXXXXX.", "XXXXXX..", "XXXXX..."}},
    {"complex FFT 8x8, bounds far beyond the range", 1, {8, 8, 1}, LayerForm::Complex, INT_MIN, INT_MAX,
     {kKept8, kKept8, kKept8, kKept8, kKept8, kKept8, kKept8, kKept8}},
    {"block DCT 8x8, bound above the last table row", 3, {8, 8, 1}, LayerForm::Real, 0, INT_MAX,
     {kKept8, kKept8, kKept8, kKept8, kKept8, kKept8, kKept8, kKept8}},
};

class BandCases : public ::testing::TestWithParam<BandCase> {};

}  // namespace

TEST_P(BandCases, KeepExactlyTheRasterisedBand) {
  const BandCase& c = GetParam();
  HostFrequency in(c.kind, c.sizes[0], c.sizes[1], c.sizes[2]);
  in.AddLayer(0, c.form);
  EXPECT_EQ(Filtered(in, c.low, c.high), c.rows);
  EXPECT_EQ(+in.item.pending, 0u);
  // Exchanging the bounds turns band-pass into band-stop of the same band.
  if (c.low != c.high) {
    // Equal bounds are left out because exchanging them repeats the same call, and no picture
    // equals its own complement.
    EXPECT_EQ(Filtered(in, c.high, c.low), Complement(c.rows));
  }
  EXPECT_EQ(fault_heap::LiveBlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Examples, BandCases, ::testing::ValuesIn(kBandCases),
                         [](const ::testing::TestParamInfo<BandCase>& param) {
                           // gtest wants unique names made of letters, digits and underscores, so
                           // "FHT 16, radius 4" becomes "FHT_16__radius_4". Case names that differ
                           // only in punctuation would collide. The cast keeps isalnum defined for
                           // characters with a negative value.
                           std::string name = param.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(BandCases, SphereOfRadiusTwoInEightCubed) {
  HostFrequency in(1, 8, 8, 8);
  in.AddLayer(0, LayerForm::Complex);
  const std::vector<std::string> picture = Filtered(in, 0, 257);
  int kept = 0;
  for (size_t line = 0; line < picture.size(); ++line) {
    const size_t y = line % 8, z = line / 8;
    // The band is the same for every mirror image k -> N - k of a line.
    EXPECT_EQ(picture[line], picture[(8 - y) % 8 + 8 * ((8 - z) % 8)]) << "line " << line;
    for (char c : picture[line]) kept += c == 'X';
  }
  // Only 33 grid points lie within distance 2 of the origin, but the traced sphere takes in 73, so
  // this number pins the tracer's rounding and not a distance formula.
  EXPECT_EQ(kept, 73);
}

namespace {

struct OracleCase {
  int16_t kind;
  int16_t size;  // along each of `dims` axes
  int dims;
  int32_t low, high;
};

// Distance of index k on an axis of n points, by the kind's frequency order.
int AxisDistance(int16_t kind, int k, int n) { return kind == 2 || k <= n / 2 ? k : n - k; }

}  // namespace

// On equal axes the traced band stays within a point or two of the true sphere.
TEST(BandCases, FollowTheEuclideanDistance) {
  const OracleCase cases[] = {
      {1, 32, 2, 0, 300},   {1, 32, 2, 200, 400}, {4, 32, 2, 450, 150}, {2, 16, 2, 100, 700},
      {1, 16, 3, 0, 500},   {4, 16, 3, 300, 700}, {2, 16, 3, 600, 200}, {1, 64, 1, 100, 900},
  };
  for (const OracleCase& c : cases) {
    const int16_t n = c.size;
    HostFrequency in(c.kind, n, c.dims > 1 ? n : 1, c.dims > 2 ? n : 1);
    in.AddLayer(0, c.kind == 1 ? LayerForm::Complex : LayerForm::Real);
    const std::vector<std::string> picture = Filtered(in, c.low, c.high);
    ASSERT_EQ(picture.size(), in.Lines());
    // Radii in index units: the bound's fraction of the axis length (twice it for the DCT).
    const double unit = (c.kind == 2 ? 2.0 : 1.0) * n / 1024.0;
    // For the case {1, 32, 2, 200, 400} unit is 1/32, so inner is 199 / 32 = 6.2 and outer is 399
    // / 32 = 12.5. With a tolerance of 2, distances between 8.2 and 10.5 are surely inside, and
    // those below 4.2 or above 14.5 surely outside.
    const double inner = (std::min(c.low, c.high) - 1) * unit, outer = (std::max(c.low, c.high) - 1) * unit;
    const bool stop = c.low > c.high;
    const double tolerance = c.dims;
    for (size_t line = 0; line < picture.size(); ++line) {
      const int y = static_cast<int>(line % n), z = static_cast<int>(line / n);
      for (int x = 0; x < n; ++x) {
        // Kinds 1 and 4 fold the upper half back: on 32 points index 30 is 2 away from the origin.
        // Kind 2 does not fold, so index 15 on 16 points is 15 away. Unused axes stay at index 0
        // and add nothing.
        const double dy = AxisDistance(c.kind, y, n), dz = AxisDistance(c.kind, z, n);
        const double dx = AxisDistance(c.kind, x, n);
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const bool kept = picture[line][x] == 'X';
        const bool surelyIn = d > inner + tolerance && d < outer - tolerance;
        const bool surelyOut = d < inner - tolerance || d > outer + tolerance;
        // Points near either edge are not judged, because the trace may differ from the true
        // distance there. The inequality below acts as exclusive or: a band-pass keeps what is
        // surely inside, a band-stop what is surely outside.
        if (surelyIn || surelyOut) {
          EXPECT_EQ(kept, surelyIn != stop) << "at " << x << "," << y << "," << z << " of case " << c.low << " "
                                            << c.high << " on " << n << "^" << c.dims;
        }
      }
    }
  }
}

TEST(BandCases, OtherElementCodesAreRefusedBeforeAnythingIsWritten) {
  const int16_t logSizes[3] = {3, 0, 0};
  std::vector<float> in(16, 1.0f), out(16, 7.0f);
  float* inMain[kMaxLayers] = {in.data()};
  float* outMain[kMaxLayers] = {out.data()};
  float* none[kMaxLayers] = {};
  // These bounds give the radii -1 and 13. No index on 8 points is further than 4 from the origin,
  // so the band keeps everything and the accepted code must reproduce the input exactly.
  const RadiusBounds b = PrepareRadiusBounds(logSizes, 0, 1774, 1);
  auto filter = [&](int16_t code) {
    return FilterBand(inMain, none, outMain, none, logSizes, code, b.lower, b.upper, b.outside, b.stride, b.shrink,
                      b.gridLog, 0, 1, 1);
  };
  // out starts at 7 while in holds 1, so even one value written before a refusal would show.
  for (int16_t code : {int16_t{ELEM_NONE}, int16_t{ELEM_U8}, int16_t{ELEM_S32}, int16_t{ELEM_F64}, int16_t{64}}) {
    EXPECT_EQ(filter(code), 0) << code;
    EXPECT_EQ(out, std::vector<float>(16, 7.0f)) << code;
  }
  // This call has to come last, because it overwrites the 7s that the refusals are compared with.
  EXPECT_EQ(filter(ELEM_C64), 1);
  EXPECT_EQ(out, in);
}
