// Calling the two bitmap modules as a host does: a setup block with a 256-byte path
// buffer, the loader's result checked for the shape of a picture lattice.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bmpio/bmp_builder.h"
#include "vexlar/entry_points.h"
#include "support/record_builders.h"

struct PathSetup {
  char buffer[VX_FILE_PATH_BYTES] = {};
  SetupBlock block{buffer, VX_FILE_PATH_BYTES};
  explicit PathSetup(const std::string& path) { std::strncpy(buffer, path.c_str(), sizeof buffer - 1); }
};

// A picture lattice over the test's own channel buffers, as a host hands it to the saver.
struct HostPicture : HostLattice {
  std::vector<uint8_t> channels[3];
  explicit HostPicture(const Picture& p) : HostLattice(int16_t(p.w), int16_t(p.h), 1) {
    channels[0] = p.blue;
    channels[1] = p.green;
    channels[2] = p.red;
    for (int k = 0; k < 3; ++k) SetLayer(k, ELEM_U8, channels[k]);
  }
};

inline DataSet* LoadBmp(const std::string& path) {
  PathSetup setup(path);
  return LatticeLoader_MAIN_MODULE_FUNC(&setup.block, nullptr, nullptr);
}

// The picture of a loaded set, after checking every field of the lattice the loader
// builds: three unsigned-byte layers of w x h x 1, imageFlag 1, scales 0, empty texts.
inline Picture PictureOf(const DataSet* set) {
  Picture picture;
  EXPECT_EQ(+set->itemCount, 1);
  EXPECT_EQ(+set->items[0].typeId, DATA_LATTICE);
  EXPECT_EQ(+set->items[0].recordSize, static_cast<int32_t>(sizeof(LatticeRecord)));
  const auto& lattice = *static_cast<const LatticeRecord*>(set->items[0].record);
  EXPECT_EQ(+lattice.sizes[2], 1);
  for (int a = 0; a < 3; ++a) EXPECT_EQ(+lattice.scales[a], 0.0f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(+lattice.layerTypes[k], ELEM_U8);
  EXPECT_EQ(+lattice.layerTypes[3], 0);
  EXPECT_EQ(+lattice.layers[3], nullptr);
  EXPECT_EQ(+lattice.imageFlag, 1);
  EXPECT_STREQ(lattice.text1, "");
  EXPECT_STREQ(lattice.text2, "");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(+lattice.extraShorts[i], 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(+lattice.extraLongs[i], 0u);
  picture = Picture(lattice.sizes[0], lattice.sizes[1]);
  const size_t n = picture.blue.size();
  std::memcpy(picture.blue.data(), lattice.layers[0], n);
  std::memcpy(picture.green.data(), lattice.layers[1], n);
  std::memcpy(picture.red.data(), lattice.layers[2], n);
  return picture;
}

// Loads a file built in `folder` and returns its picture; a refused file fails the test.
inline Picture LoadPicture(const TempFolder& folder, const BmpFile& file, const std::string& name = "p.bmp") {
  const std::string path = folder.Path(name);
  WriteFileBytes(path, file.Encode());
  DataSet* set = LoadBmp(path);
  if (set == nullptr) {
    ADD_FAILURE() << name << " was refused";
    return Picture();
  }
  Picture picture = PictureOf(set);
  LatticeLoader_FREE_DATA(set);
  return picture;
}

inline void PrintTo(const Picture& p, std::ostream* os) {
  *os << p.w << "x" << p.h << " B";
  for (uint8_t v : p.blue) *os << ' ' << int(v);
  *os << " G";
  for (uint8_t v : p.green) *os << ' ' << int(v);
  *os << " R";
  for (uint8_t v : p.red) *os << ' ' << int(v);
}
