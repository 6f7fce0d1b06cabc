// Files that declare more than they hold, and streams without end: every picture's
// geometry is read from its header and checked (the transform's sizes, the memory the
// jobs may use) before a pixel is decoded, and every stream is staged with one cap.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/picture_geometry.h"
#include "host_fixtures.h"
#include "host_process.h"

#if !defined(_WIN32)
#include <sys/resource.h>
#include <zlib.h>
#endif

namespace host_test {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

void Put32(std::vector<uint8_t>* bytes, size_t at, uint32_t value, bool little) {
  for (int i = 0; i < 4; ++i)
    (*bytes)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (little ? 8 * i : 24 - 8 * i));
}

void Append16(std::vector<uint8_t>* bytes, uint16_t value, bool little) {
  bytes->push_back(static_cast<uint8_t>(little ? value : value >> 8));
  bytes->push_back(static_cast<uint8_t>(little ? value >> 8 : value));
}

void Append32(std::vector<uint8_t>* bytes, uint32_t value, bool little) {
  bytes->resize(bytes->size() + 4);
  Put32(bytes, bytes->size() - 4, value, little);
}

struct TiffTag {
  uint16_t tag;
  uint16_t type;  // 3 SHORT, 4 LONG
  uint32_t value;
};

// A classic TIFF of `pages` directories with the same tags, each page's data the same
// `data`; `next` of the last page closes the chain (0) or points anywhere.
std::vector<uint8_t> Tiff(bool little, int pages, std::vector<TiffTag> tags, const std::vector<uint8_t>& data,
                          uint32_t lastNext = 0) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(little ? 'I' : 'M'), static_cast<uint8_t>(little ? 'I' : 'M')};
  Append16(&bytes, 42, little);
  Append32(&bytes, 0, little);
  const uint32_t dataAt = static_cast<uint32_t>(bytes.size());
  bytes.insert(bytes.end(), data.begin(), data.end());
  if (bytes.size() % 2 != 0) bytes.push_back(0);
  size_t link = 4;
  for (int page = 0; page < pages; ++page) {
    Put32(&bytes, link, static_cast<uint32_t>(bytes.size()), little);
    Append16(&bytes, static_cast<uint16_t>(tags.size()), little);
    for (const TiffTag& t : tags) {
      Append16(&bytes, t.tag, little);
      Append16(&bytes, t.type, little);
      Append32(&bytes, 1, little);
      const uint32_t value = t.tag == 273 || t.tag == 324 ? dataAt : t.value;  // strip or tile offsets
      if (t.type == 3) {
        Append16(&bytes, static_cast<uint16_t>(value), little);
        Append16(&bytes, 0, little);
      } else {
        Append32(&bytes, value, little);
      }
    }
    link = bytes.size();
    Append32(&bytes, 0, little);
  }
  Put32(&bytes, link, lastNext, little);
  return bytes;
}

std::vector<TiffTag> TiffTags(uint32_t width, uint32_t height, uint16_t samples, uint16_t bits, uint32_t stripBytes) {
  return {{256, 4, width}, {257, 4, height},  {258, 3, bits},   {259, 3, 1},          {262, 3, samples >= 3 ? 2u : 1u},
          {273, 4, 0},     {277, 3, samples}, {278, 4, height}, {279, 4, stripBytes}, {339, 3, bits == 32 ? 3u : 1u}};
}

// The answer of the reader whose format the bytes are: every reader is tried, as in a
// build with the picture libraries (the others leave PNG and TIFF to be refused by name).
cli::GeometryAnswer GeometryOf(const std::vector<uint8_t>& bytes, cli::PictureGeometry* geometry, std::string* why) {
  const cli::MemorySource source(bytes.data(), bytes.size());
  for (auto reader : {cli::BmpGeometry, cli::PngGeometry, cli::TiffGeometry, cli::PnmGeometry}) {
    const cli::GeometryAnswer answer = reader(source, geometry, why);
    if (answer != cli::GeometryAnswer::Unknown) return answer;
  }
  return cli::GeometryAnswer::Unknown;
}

// An 8-bit run-length bitmap of 1,080 bytes whose header claims 8192 x 8192 pixels, with
// a palette of colours.
std::vector<uint8_t> RleBomb() {
  std::vector<uint8_t> bytes = Bmp24Header(8192, 8192);
  bytes[10] = 0x36;  // the pixel data after a 256-entry palette: 1078
  bytes[11] = 0x04;
  bytes[28] = 8;
  bytes[30] = 1;
  bytes[34] = 2;  // biSizeImage
  bytes[35] = bytes[36] = bytes[37] = 0;
  for (int entry = 0; entry < 256; ++entry)
    for (int c = 0; c < 4; ++c) bytes.push_back(static_cast<uint8_t>(c == 3 ? 0 : entry * (c + 1)));
  bytes.push_back(0);  // end of the picture
  bytes.push_back(1);
  Put32(&bytes, 2, static_cast<uint32_t>(bytes.size()), true);
  return bytes;
}

// The headers of every format give the sides, pages, planes and sample size that the
// decoders would allocate for; a header that cannot be read is refused, never guessed.
TEST(HostPictureGeometry, HeadersGiveTheGeometryTheDecodersWouldAllocate) {
  std::vector<uint8_t> grey = Bmp24Header(7, -5);  // top-down
  grey[28] = 8;
  for (int entry = 0; entry < 256; ++entry)
    for (int c = 0; c < 4; ++c) grey.push_back(static_cast<uint8_t>(c == 3 ? 0 : entry));
  // With their samples: a file too short for them is refused as truncated.
  const std::string pnm16 = "P5\n# a comment\n300 200\n65535\n" + std::string(300 * 200 * 2, '\0');
  const std::string ppm = "P6 3 4 255\n" + std::string(3 * 4 * 3, '\0');
  const std::vector<uint8_t> stack = Tiff(false, 5, TiffTags(9, 6, 3, 16, 9 * 6 * 6), std::vector<uint8_t>(324, 1));
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int64_t width, height, depth;
    int planes, sampleBytes;
  } cases[] = {
      {"24-bit bitmap", Bmp24Header(640, 480), 640, 480, 1, 3, 1},
      {"grey palette, rows top-down", grey, 7, 5, 1, 1, 1},
      {"run-length bomb", RleBomb(), 8192, 8192, 1, 3, 1},
      {"16-bit PGM with a comment", std::vector<uint8_t>(pnm16.begin(), pnm16.end()), 300, 200, 1, 1, 2},
      {"PPM", std::vector<uint8_t>(ppm.begin(), ppm.end()), 3, 4, 1, 3, 1},
      {"big-endian TIFF stack of 5 pages", stack, 9, 6, 5, 3, 2},
      {"float TIFF", Tiff(true, 1, TiffTags(64, 32, 1, 32, 8192), std::vector<uint8_t>(8192)), 64, 32, 1, 1, 4},
  };
  for (const auto& c : cases) {
    cli::PictureGeometry geometry;
    std::string why;
    ASSERT_EQ(GeometryOf(c.bytes, &geometry, &why), cli::GeometryAnswer::Read) << c.name << ": " << why;
    EXPECT_EQ(geometry.width, c.width) << c.name;
    EXPECT_EQ(geometry.height, c.height) << c.name;
    EXPECT_EQ(geometry.depth, c.depth) << c.name;
    EXPECT_EQ(geometry.Planes(), c.planes) << c.name;
    EXPECT_EQ(geometry.sampleBytes, c.sampleBytes) << c.name;
    EXPECT_EQ(geometry.fileBytes, c.bytes.size()) << c.name;
  }

  std::vector<uint8_t> shortPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H'};
  const std::vector<TiffTag> tags = TiffTags(4, 4, 1, 8, 16);
  // The loop: the last page points back to the first directory (after 8 header and 16
  // data bytes).
  std::vector<uint8_t> loop = Tiff(true, 3, tags, std::vector<uint8_t>(16));
  Put32(&loop, loop.size() - 4, 24, true);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* why;
  } malformed[] = {
      {"a PNG without IHDR", shortPng, "no IHDR chunk"},
      {"pages in a loop", loop, "loop"},
      {"a page beyond the end", Tiff(true, 2, tags, std::vector<uint8_t>(16), 1u << 30), "page 3's directory"},
      {"pixels the file cannot hold", Tiff(true, 1, TiffTags(16384, 8192, 1, 32, 0), {}), "truncated TIFF"},
      {"a PGM without its maxval", std::vector<uint8_t>{'P', '5', ' ', '4', ' ', '4'}, "maxval"},
      {"a PPM short of its samples", std::vector<uint8_t>(ppm.begin(), ppm.end() - 1),
       "need 36 bytes, the file has 35"},
  };
  for (const auto& c : malformed) {
    cli::PictureGeometry geometry;
    std::string why;
    EXPECT_EQ(GeometryOf(c.bytes, &geometry, &why), cli::GeometryAnswer::Malformed) << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
  cli::PictureGeometry geometry;
  std::string why;
  EXPECT_EQ(GeometryOf({'B', 'M', 0, 0}, &geometry, &why), cli::GeometryAnswer::Unknown);
  EXPECT_EQ(GeometryOf({'N', 'R', 'R', 'D'}, &geometry, &why), cli::GeometryAnswer::Unknown);
}

#if !defined(_WIN32)

bool Have(const std::string& tool) { return RunShell("command -v " + tool + " >/dev/null").status == 0; }

// Pictures written by ImageMagick: the header readers agree with ImageMagick's own
// account of the sides and pages.
TEST(HostPictureGeometry, AgreesWithImageMagick) {
  if (!Have("convert")) GTEST_SKIP() << "ImageMagick is not installed (scripts/install-deps.sh installs it)";
  TempFolder folder;
  const std::string cd = "cd '" + folder.path() + "' && ";
  const struct {
    const char* file;
    const char* make;
  } cases[] = {
      {"a.png", "convert -size 37x21 gradient: -depth 16 a.png"},
      {"b.png", "convert -size 33x17 xc:red -alpha on -channel A -fx 0.5 -type PaletteAlpha b.png"},
      {"c.bmp", "convert -size 19x23 plasma:fractal -seed 1 c.bmp"},
      {"d.bmp", "convert -size 19x23 xc:blue -define bmp:format=bmp3 -flip d.bmp"},
      {"e.tif", "convert -size 12x10 xc:gray xc:white xc:black -depth 8 e.tif"},
      {"f.tif", "convert -size 300x200 xc:gray -define tiff:tile-geometry=64x64 -compress lzw f.tif"},
      {"g.pgm", "convert -size 31x29 gradient: -depth 16 g.pgm"},
      {"h.ppm", "convert -size 31x29 xc:green h.ppm"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(RunShell(cd + c.make).status, 0) << c.make;
    const HostRun identify = RunShell(cd + "identify -format '%w %h %n\\n' " + c.file + " | head -n 1");
    long width = 0, height = 0, pages = 0;
    ASSERT_EQ(std::sscanf(identify.output.c_str(), "%ld %ld %ld", &width, &height, &pages), 3) << identify.output;
    const cli::FileSource source(folder.Path(c.file));
    cli::PictureGeometry geometry;
    std::string why;
    ASSERT_EQ(cli::ReadPictureGeometry(source, &geometry, &why), cli::GeometryAnswer::Read) << c.file << ": " << why;
    EXPECT_EQ(geometry.width, width) << c.file;
    EXPECT_EQ(geometry.height, height) << c.file;
    EXPECT_EQ(geometry.depth, pages) << c.file;
  }
}

std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> chunk;
  Append32(&chunk, static_cast<uint32_t>(data.size()), false);
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));  // a null buffer restarts it
  Append32(&chunk, static_cast<uint32_t>(crc), false);
  return chunk;
}

// A PNG of the declared sides and colour type whose data is `zeros` compressed zero bytes
// and `padding` bytes more, which make the file as large as one that could hold the
// pixels; with `textLength`, the file ends in the header of a text chunk that declares
// as much.
std::vector<uint8_t> PngBomb(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType, size_t zeros,
                             uint32_t textLength = 0, size_t padding = 0) {
  std::vector<uint8_t> header;
  Append32(&header, width, false);
  Append32(&header, height, false);
  header.insert(header.end(), {depth, colourType, 0, 0, 0});
  std::vector<uint8_t> raw(zeros, 0);
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize + padding);
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (const auto& chunk : {PngChunk("IHDR", header), PngChunk("IDAT", packed)})
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  if (textLength > 0) {
    Append32(&bytes, textLength, false);
    bytes.insert(bytes.end(), {'t', 'E', 'X', 't'});
    return bytes;
  }
  const std::vector<uint8_t> end = PngChunk("IEND", {});
  bytes.insert(bytes.end(), end.begin(), end.end());
  return bytes;
}

// Under a limit of 1 GB, which each of these files took past before its refusal: the
// geometry from the header refuses them first (a file too small for its pixels, sizes
// the transform cannot take, a peak beyond the limit, which is the default for
// --max-memory too), and tiles or chunks that declare more than the file holds are never
// allocated.
TEST(HostMemoryLimit, PictureBombsAreRefusedFromTheirHeaders) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer cannot run under a memory limit";
  TempFolder folder;
  const char* kTooMuch = "of memory, more than the ";
  std::vector<TiffTag> deflatedTags = TiffTags(16384, 8192, 3, 32, 1700 << 10);
  deflatedTags[3].value = 8;  // compression: deflate
  const std::vector<TiffTag> tileTags = {{256, 4, 64}, {257, 4, 64},    {258, 3, 8},     {259, 3, 1}, {262, 3, 1},
                                         {277, 3, 1},  {322, 4, 65536}, {323, 4, 65536}, {324, 4, 0}, {325, 4, 16}};
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      // Files too small for what they declare (deflate makes at most 1032 bytes of one).
      {"sides.png", PngBomb(32767, 32767, 8, 0, 4), "truncated PNG (the header declares 1073709056 bytes of pixels"},
      {"strip.tif", Tiff(true, 1, TiffTags(16384, 8192, 3, 32, 0xFFFFFFF0u), {}),
       "truncated TIFF (the header declares 1610612736 bytes of pixels, more than a file of 134 bytes can hold)"},
      // Files of about a megabyte, as large as the declared pixels could be.
      {"sides-1mb.png", PngBomb(32767, 32767, 8, 0, 4, 0, size_t{1100} << 10),
       "sizes the transform cannot take (32767 x 32767 pixels: fft pads 32767 to 32768"},
      {"zeros.png", PngBomb(16384, 8192, 16, 6, size_t{64} << 20, 0, size_t{1100} << 10), kTooMuch},
      {"deflated.tif", Tiff(true, 1, deflatedTags, std::vector<uint8_t>(size_t{1700} << 10)), kTooMuch},
      // Run-length data that ends early leaves the rest black: the picture is as declared.
      {"rle.bmp", RleBomb(), kTooMuch},
      // 64 x 64 pixels in one tile that declares 65536 x 65536.
      {"tiles.tif", Tiff(true, 1, tileTags, std::vector<uint8_t>(16, 7)), "unreadable TIFF data"},
      // A 4 x 4 picture, and a text chunk after its data that declares 800 MB.
      {"text.png", PngBomb(4, 4, 8, 0, 20, 0x30000000u), "unreadable PNG (the file ends early)"},
  };
  ASSERT_EQ(cases[0].bytes.size(), 69u);
  for (const auto& c : cases) {
    const std::string input = folder.Path(c.name);
    WriteFileBytes(input, c.bytes);
    const HostRun run = RunShell("(ulimit -v 1000000; " +
                                 VexlarCommand({"run", input, "-o", folder.Path("out.tif"), "--pass", "0:0.05"}) + ")");
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.output;
    const std::string start = input + ": " + (c.message == kTooMuch ? "the job needs about " : c.message);
    EXPECT_NE(run.output.find(start), std::string::npos) << c.name << ": " << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << ": " << run.output;
    EXPECT_FALSE(fs::exists(folder.Path("out.tif"))) << c.name;
  }
  // The largest of the runs stayed small: nothing was allocated for what was declared.
  struct rusage usage;
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 200 * 1024) << "KiB";
}

// A module that refuses an input the host has checked ran out of memory: the message
// says so and how much the step needs. Without --max-memory the limit is the budget,
// and the job is refused from its header instead.
TEST(HostMemoryLimit, AModuleThatRunsOutOfMemorySaysSo) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer cannot run under a memory limit";
  TempFolder folder;
  const std::string input = folder.Path("big8192.png");
  WriteFileBytes(input, PngBomb(8192, 8192, 8, 0, size_t{8193} * 8192));
  const std::vector<std::string> command = {"run", input, "-o", folder.Path("o.tif"), "--pass", "0:0.05"};
  std::vector<std::string> past = command;
  past.insert(past.end(), {"--max-memory", "64G"});
  HostRun run = RunShell("(ulimit -v 500000; " + VexlarCommand(past) + ")");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find(" refused its input, which the host had checked: it most likely ran out of memory (the "
                            "step needs about "),
            std::string::npos)
      << run.output;
  run = RunShell("(ulimit -v 500000; " + VexlarCommand(command) + ")");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find(input + ": the job needs about "), std::string::npos) << run.output;
}

// /dev/zero on its own and through standard input is refused at the cap, with little
// memory, and its staged copy is removed.
TEST(HostMemoryLimit, StreamsAreRefusedAtTheirCap) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer cannot run under a memory limit";
  TempFolder folder;
  fs::create_directory(folder.Path("tmp"));
  const std::string environment = "TMPDIR=" + ShellQuoted(folder.Path("tmp")) + " ";
  const struct {
    std::string command;
    std::string name;
  } cases[] = {
      {environment + VexlarCommand({"run", "/dev/zero", "-o", folder.Path("z.png")}), "/dev/zero"},
      {environment + VexlarCommand({"run", "-", "-o", folder.Path("z.png")}) + " < /dev/zero", "standard input"},
  };
  for (const auto& c : cases) {
    const HostRun run = RunShell("(ulimit -v 300000; " + c.command + ")");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.name + ": the stream holds more than the 1073807360 bytes taken (1 GiB and 64 KiB)"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::is_empty(folder.Path("tmp"))) << c.name;
    EXPECT_FALSE(fs::exists(folder.Path("z.png"))) << c.name;
  }
}

// gzip-compressed bytes, as zlib writes a .gz file.
std::vector<uint8_t> Gzipped(const std::vector<uint8_t>& bytes) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> packed(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

// A NIfTI-1 header of 512 x 512 x 256 doubles (512 MiB) and 16 bytes of them.
std::vector<uint8_t> NiftiBomb() {
  std::vector<uint8_t> bytes(352 + 16, 0);
  Put32(&bytes, 0, 348, true);
  const int16_t dims[8] = {3, 512, 512, 256, 1, 1, 1, 1};
  std::memcpy(bytes.data() + 40, dims, sizeof dims);
  const int16_t type[2] = {64, 64};  // float64, 64 bits
  std::memcpy(bytes.data() + 70, type, sizeof type);
  const float pixdim[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  std::memcpy(bytes.data() + 76, pixdim, sizeof pixdim);
  const float offset = 352.0f;
  std::memcpy(bytes.data() + 108, &offset, sizeof offset);
  std::memcpy(bytes.data() + 344, "n+1", 4);
  return Gzipped(bytes);
}

// A compressed volume's size is known from its header alone: a small .nii.gz or gzip NRRD
// that declares 512 MiB is refused against --max-memory before a voxel is inflated.
TEST(HostMemoryBudget, CompressedVolumesAreCheckedFromTheirHeaders) {
  const std::string nrrdHeader =
      "NRRD0004\ntype: double\ndimension: 3\nsizes: 512 512 256\nencoding: gzip\nendian: little\n\n";
  std::vector<uint8_t> nrrd(nrrdHeader.begin(), nrrdHeader.end());
  const std::vector<uint8_t> nrrdData = Gzipped(std::vector<uint8_t>(16, 0));
  nrrd.insert(nrrd.end(), nrrdData.begin(), nrrdData.end());
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* out;
  } cases[] = {
      {"bomb.nii.gz", NiftiBomb(), "out.nii.gz"},
      {"bomb.nrrd", nrrd, "out.nrrd"},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    WriteFileBytes(folder.Path(c.name), c.bytes);
    const HostRun run = RunVexlar({"volume", folder.Path(c.name), "-o", folder.Path(c.out), "--max-memory", "256M"});
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.output;
    EXPECT_NE(run.output.find(folder.Path(c.name) + ": the job needs about "), std::string::npos)
        << c.name << ": " << run.output;
    EXPECT_NE(run.output.find("more than the 256 MiB it may use (see --max-memory)"), std::string::npos)
        << c.name << ": " << run.output;
    EXPECT_FALSE(fs::exists(folder.Path(c.out))) << c.name;
  }
}

#endif

// --max-memory is one budget for the jobs of a batch: jobs that fit it one at a time all
// run (waiting for each other), a job that can never fit is refused alone before it is
// decoded, and a size that is not one is a mistake on the command line.
TEST(HostMemoryBudget, MaxMemoryIsSharedByTheJobsOfABatch) {
  TempFolder folder;
  std::vector<std::string> arguments = {"run"};
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
    WriteBmp24(folder.Path(name),
               TestPicture::Grey(512, 512, [](int x, int y) { return static_cast<uint8_t>(x ^ y); }));
    arguments.push_back(folder.Path(name));
  }
  WriteBmp24(folder.Path("large.bmp"), TestPicture(1024, 1024));
  arguments.push_back(folder.Path("large.bmp"));
  for (const char* option : {"-o", "", "--pass", "0:0.1", "-j", "3", "--max-memory", "12M"})
    arguments.push_back(option);
  arguments[arguments.size() - 7] = folder.Path("out");
  const HostRun run = RunVexlar(arguments);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find(folder.Path("large.bmp") + ": the job needs about "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("of memory, more than the 12 MiB it may use (see --max-memory)"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("1 of 4 files failed"), std::string::npos) << run.output;
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
    TestPicture result;
    EXPECT_TRUE(ReadBmp24(folder.Path("out/" + std::string(name)), &result)) << name;
  }
  EXPECT_FALSE(fs::exists(folder.Path("out/large.bmp")));

  for (const char* bad : {"0", "12X", "-5", "100", "M"}) {
    const HostRun refused = RunVexlar({"run", folder.Path("a.bmp"), "-o", folder.Path("x.bmp"), "--max-memory", bad});
    EXPECT_EQ(refused.status, 2) << bad << ": " << refused.output;
    EXPECT_NE(refused.output.find("memory '" + std::string(bad) + "' is not a size"), std::string::npos)
        << refused.output;
  }
}

}  // namespace
}  // namespace host_test
