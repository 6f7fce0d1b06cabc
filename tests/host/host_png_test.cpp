// The PNG writer, in process: every colour type and bit depth, widths around the groups
// of sixteen bytes that rows are filtered in, and the compression levels, read back by
// libpng; rows of different content make every row filter the cheapest somewhere.
#include <gtest/gtest.h>

#include <libdeflate.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "formats/png_io.h"

namespace {

// PNG stores chunk lengths high byte first, so 00 00 01 02 reads as 258. The bytes are widened to
// unsigned before shifting, since a first byte of 128 or more moved up by 24 would not fit a
// signed int.
uint32_t BigEndian32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 |
         at[3];
}

// Rows in turn: noise, a ramp along x, a copy of the row above plus one, a constant
// level, and a ramp along both axes.
cli::Raster Mixed(int64_t width, int64_t height, bool colour, bool alpha, cli::SampleType type) {
  cli::Raster raster;
  raster.width = width;
  raster.height = height;
  raster.colour = colour;
  raster.alpha = alpha;
  raster.type = type;
  raster.Allocate();
  const float top = type == cli::SampleType::U16 ? 65535.0f : 255.0f;
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (size_t p = 0; p < raster.planes.size(); ++p) {
    std::vector<float>& plane = raster.planes[p];
    for (int64_t y = 0; y < height; ++y) {
      for (int64_t x = 0; x < width; ++x) {
        const size_t i = static_cast<size_t>(y * width + x);
        float value = 0.0f;
        switch (y % 5) {
          // top + 1 is 256 or 65536, so the remainder covers the whole range of the type, both
          // ends included.
          case 0: value = static_cast<float>(random() % static_cast<uint32_t>(top + 1)); break;
          case 1: value = static_cast<float>((x * 7 + static_cast<int64_t>(p) * 40) % 256); break;
          // The ramp row above can reach 255; min keeps the sum within the type, so an 8-bit row
          // holds 255 there and a 16-bit one 256.
          case 2: value = y > 0 ? std::min(top, plane[i - static_cast<size_t>(width)] + 1.0f) : 3.0f; break;
          case 3: value = 200.0f; break;
          default: value = static_cast<float>((x * 3 + y * 5) % 256); break;
        }
        plane[i] = value;
      }
    }
  }
  return raster;
}

// The filter bytes of a PNG's rows, from its inflated data.
std::vector<uint8_t> RowFilters(const std::vector<uint8_t>& png, size_t rowBytes, size_t rows) {
  std::vector<uint8_t> stream;
  // Skips the 8-byte signature, then steps over whole chunks: 4 bytes of length, 4 of type, the
  // data and 4 of checksum, hence 12 + length. The IDAT pieces are joined before inflating because
  // one zlib stream may be split over several of them.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = BigEndian32(png.data() + at);
    if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                    png.begin() + static_cast<std::ptrdiff_t>(at + 8)) == "IDAT")
      stream.insert(stream.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                    png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    at += 12 + length;
  }
  // Each row is stored behind one filter byte: five RGB pixels of 16 bits give 30 + 1 bytes, and
  // 23 such rows 713.
  std::vector<uint8_t> filtered((rowBytes + 1) * rows);
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  // With a null pointer for the actual size, libdeflate reports success only if the data fills the
  // buffer exactly, so this also checks rowBytes and rows.
  const libdeflate_result result =
      libdeflate_zlib_decompress(inflater, stream.data(), stream.size(), filtered.data(), filtered.size(), nullptr);
  libdeflate_free_decompressor(inflater);
  EXPECT_EQ(result, LIBDEFLATE_SUCCESS);
  std::vector<uint8_t> filters;
  for (size_t y = 0; y < rows; ++y) filters.push_back(filtered[y * (rowBytes + 1)]);
  return filters;
}

TEST(HostPng, EveryKindWidthAndLevelReadsBackAsWritten) {
  struct Kind {
    bool colour, alpha;
    cli::SampleType type;
  };
  const Kind kinds[] = {{false, false, cli::SampleType::U8},  {false, true, cli::SampleType::U8},
                        {true, false, cli::SampleType::U8},   {true, true, cli::SampleType::U8},
                        {false, false, cli::SampleType::U16}, {true, false, cli::SampleType::U16},
                        {true, true, cli::SampleType::U16}};
  // Gathered over every kind, width and level, since a single small picture need not use all five
  // filters.
  std::set<uint8_t> filtersUsed;
  for (const Kind& kind : kinds) {
    // At 8 bits, five RGB pixels make 15 bytes, one short of a group, and six make 18; 16 grey
    // ones fill a group exactly.
    for (int64_t width : {1, 5, 6, 16, 37}) {
      const cli::Raster raster = Mixed(width, 23, kind.colour, kind.alpha, kind.type);
      const size_t rowBytes =
          static_cast<size_t>(width * raster.FileChannels()) * (kind.type == cli::SampleType::U16 ? 2 : 1);
      for (int level : {0, 1, 3, 9}) {
        const std::string label = "width " + std::to_string(width) + ", " + std::to_string(raster.FileChannels()) +
                                  " channels, level " + std::to_string(level);
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(cli::WritePng(raster, level, &png, &error)) << label << ": " << error;
        cli::Raster back;
        ASSERT_TRUE(cli::ReadPng(png, &back, &error)) << label << ": " << error;
        EXPECT_EQ(back.width, raster.width) << label;
        EXPECT_EQ(back.colour, raster.colour) << label;
        EXPECT_EQ(back.alpha, raster.alpha) << label;
        EXPECT_EQ(back.type, raster.type) << label;
        // The comparison can be exact: the samples are whole numbers up to 65535, which a float
        // holds without rounding.
        EXPECT_EQ(back.planes, raster.planes) << label;
        const std::vector<uint8_t> filters = RowFilters(png, rowBytes, 23);
        if (level == 0) {
          EXPECT_EQ(std::set<uint8_t>(filters.begin(), filters.end()), std::set<uint8_t>{0}) << label;
        }
        filtersUsed.insert(filters.begin(), filters.end());
      }
    }
  }
  EXPECT_EQ(filtersUsed, (std::set<uint8_t>{0, 1, 2, 3, 4}));
}

TEST(HostPng, HigherLevelsMakeSmallerFiles) {
  const cli::Raster raster = Mixed(300, 200, true, false, cli::SampleType::U8);
  std::vector<size_t> sizes;
  for (int level : {0, 1, 9}) {
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(cli::WritePng(raster, level, &png, &error)) << error;
    sizes.push_back(png.size());
  }
  // The raw samples take 180000 bytes; level 0 has to exceed that, as filter bytes and chunk
  // headers come on top.
  EXPECT_GT(sizes[0], 300u * 200u * 3u);  // stored
  EXPECT_LT(sizes[1], sizes[0]);
  EXPECT_LT(sizes[2], sizes[1]);
}

}  // namespace
