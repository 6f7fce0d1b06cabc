/*
 * Walks a PNG in memory chunk by chunk, collecting what its descriptive chunks say in a
 * PictureMetadata, and builds such chunks from one. The reading side checks bounds and CRC first,
 * then picks the field by chunk type and size, so the parsers below it see only whole chunks. The
 * writing side emits just the fields that are set and gives type and data alone, without length or
 * CRC. Both sides share the big-endian and zlib helpers, and no state outlives a call.
 */
#include "formats/png_metadata.h"

#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace cli {
namespace {

// An inflated chunk holds at most this much; deflate expands at most about 1032 times,
// so a small chunk is given a buffer in proportion to its size.
constexpr size_t kLargestInflated = size_t{16} << 20;

// Each byte is widened before its shift, since a byte promoted to int and shifted by 24 could
// reach the sign bit.
uint32_t BigEndian32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 |
         at[3];
}

void PutBigEndian32(uint32_t value, std::vector<uint8_t>* into) {
  for (int b = 0; b < 4; ++b) into->push_back(static_cast<uint8_t>(value >> (24 - 8 * b)));
}

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// On failure `out` may keep its enlarged size and partial contents, so a caller must discard it.
bool Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> d(libdeflate_alloc_decompressor());
  if (d == nullptr) return false;
  // A chunk of 100 bytes gets 103264 bytes of room; from 16257 bytes on, the 16 MiB cap applies. A
  // stream that needs more than its room fails instead of being cut.
  out->resize(std::min(kLargestInflated, size * 1032 + 64));
  size_t actual = 0;
  // Passing `actual` is what lets libdeflate accept output shorter than the buffer.
  if (libdeflate_zlib_decompress(d.get(), data, size, out->data(), out->size(), &actual) != LIBDEFLATE_SUCCESS)
    return false;
  out->resize(actual);
  return true;
}

std::vector<uint8_t> Deflate(const std::string& text) {
  const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> c(libdeflate_alloc_compressor(9),
                                                                                   libdeflate_free_compressor);
  if (c == nullptr) return {};
  // The bound is the worst case for this length, so the compression below cannot run out of room
  // and return 0.
  std::vector<uint8_t> out(libdeflate_zlib_compress_bound(c.get(), text.size()));
  out.resize(libdeflate_zlib_compress(c.get(), text.data(), text.size(), out.data(), out.size()));
  return out;
}

// The text up to the first zero at or after `at` (moving `at` past it); false when
// there is none.
bool Field(const uint8_t* data, size_t size, size_t* at, std::string* into) {
  // `*at` must not exceed `size`, or the unsigned difference wraps. For "Title", a zero and "Map",
  // this yields "Title" and moves `at` to 6.
  const auto* end = static_cast<const uint8_t*>(std::memchr(data + *at, 0, size - *at));
  if (end == nullptr) return false;
  into->assign(reinterpret_cast<const char*>(data + *at), static_cast<size_t>(end - (data + *at)));
  *at = static_cast<size_t>(end - data) + 1;
  return true;
}

// The entry is built locally and appended at the very end, so a malformed chunk adds nothing to
// `metadata`.
void ReadText(const char* type, const uint8_t* data, size_t size, PictureMetadata* metadata) {
  PictureMetadata::Text text;
  size_t at = 0;
  if (!Field(data, size, &at, &text.keyword) || text.keyword.empty()) return;
  text.international = std::strcmp(type, "iTXt") == 0;
  std::string language, translated;
  if (text.international) {
    if (size - at < 2) return;
    text.compressed = data[at] != 0;
    at += 2;  // the flag and the method
    // Both fields are read only to move `at` to the start of the text; their contents are dropped.
    if (!Field(data, size, &at, &language) || !Field(data, size, &at, &translated)) return;
  } else if (std::strcmp(type, "zTXt") == 0) {
    text.compressed = true;
    if (size - at < 1) return;
    at += 1;  // the method
  }
  if (text.compressed) {
    std::vector<uint8_t> inflated;
    if (!Inflate(data + at, size - at, &inflated)) return;
    text.text.assign(inflated.begin(), inflated.end());
  } else {
    // The text has no terminator: it runs to the end of the chunk and may be empty.
    text.text.assign(reinterpret_cast<const char*>(data + at), size - at);
  }
  metadata->texts.push_back(std::move(text));
}

// The fixed-size chunks are matched by exact size, which keeps the offsets below in bounds. A
// repeated one overwrites the earlier values, while text chunks accumulate; other types are
// ignored.
void ReadChunk(const char* type, const uint8_t* data, size_t size, PictureMetadata* metadata) {
  if (std::strcmp(type, "gAMA") == 0 && size == 4) {
    metadata->gamma = BigEndian32(data);
  } else if (std::strcmp(type, "sRGB") == 0 && size == 1) {
    metadata->srgbIntent = data[0];
  } else if (std::strcmp(type, "cHRM") == 0 && size == 32) {
    for (int i = 0; i < 8; ++i) metadata->chromaticities[i] = BigEndian32(data + 4 * i);
  } else if (std::strcmp(type, "pHYs") == 0 && size == 9) {
    metadata->xResolution = BigEndian32(data);
    metadata->yResolution = BigEndian32(data + 4);
    // Any unit byte but 1 leaves only the ratio of the two counts meaningful.
    metadata->unit = data[8] == 1 ? PictureMetadata::Unit::Metre : PictureMetadata::Unit::None;
  } else if (std::strcmp(type, "iCCP") == 0) {
    size_t at = 0;
    std::string name;
    if (!Field(data, size, &at, &name) || size - at < 1) return;
    // The byte skipped is the compression method. The name is stored only with a profile that
    // inflated, and a failed attempt's leftovers are cleared.
    if (Inflate(data + at + 1, size - at - 1, &metadata->icc)) metadata->iccName = name;
    else metadata->icc.clear();
  } else if (std::strcmp(type, "tEXt") == 0 || std::strcmp(type, "zTXt") == 0 || std::strcmp(type, "iTXt") == 0) {
    ReadText(type, data, size, metadata);
  }
}

PngChunk Chunk(const char* type, std::vector<uint8_t> data) {
  PngChunk chunk{};
  // Five bytes are the four letters and the terminating zero, so `type` must be a four-letter
  // string.
  std::memcpy(chunk.type, type, 5);
  chunk.data = std::move(data);
  return chunk;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

PngChunk TextChunk(const PictureMetadata::Text& text) {
  std::vector<uint8_t> data = Bytes(text.keyword);
  data.push_back(0);
  const std::vector<uint8_t> body = text.compressed ? Deflate(text.text) : Bytes(text.text);
  // After the keyword's zero an iTXt chunk has the compression flag, the method, and the ends of
  // an empty language tag and an empty translated keyword, matching the order ReadText skips them
  // in.
  if (text.international) data.insert(data.end(), {static_cast<uint8_t>(text.compressed ? 1 : 0), 0, 0, 0});
  else if (text.compressed) data.push_back(0);  // the method
  data.insert(data.end(), body.begin(), body.end());
  return Chunk(text.international ? "iTXt" : text.compressed ? "zTXt" : "tEXt", std::move(data));
}

// pHYs counts pixels per metre, in whole numbers.
uint32_t PerMetre(double resolution, PictureMetadata::Unit unit) {
  const double factor = unit == PictureMetadata::Unit::Inch         ? 1.0 / 0.0254
                        : unit == PictureMetadata::Unit::Centimetre ? 100.0
                                                                    : 1.0;
  // 72 per inch is 2834.65 per metre and becomes 2835. The lower bound keeps a tiny resolution
  // from rounding to 0, the upper one is the largest integer PNG allows.
  return static_cast<uint32_t>(std::clamp(std::llround(resolution * factor), 1LL, 2147483647LL));
}

}  // namespace

void ReadPngMetadata(const std::vector<uint8_t>& bytes, PictureMetadata* metadata) {
  size_t at = 8;  // past the signature
  while (bytes.size() - at >= 12) {
    const uint32_t length = BigEndian32(bytes.data() + at);
    // The 12 bytes are length, type and CRC. Passing this test means that neither the reads below
    // nor the step to the next chunk goes beyond the end of `bytes`.
    if (length > bytes.size() - at - 12) return;
    char type[5] = {};
    std::memcpy(type, bytes.data() + at + 4, 4);
    const uint8_t* data = bytes.data() + at + 8;
    // The CRC covers type and data but not the length. A chunk that fails it is skipped, and the
    // walk still steps on by its length.
    const bool whole = libdeflate_crc32(0, bytes.data() + at + 4, 4 + size_t{length}) == BigEndian32(data + length);
    if (whole) ReadChunk(type, data, length, metadata);
    if (std::strcmp(type, "IEND") == 0) return;
    at += 12 + size_t{length};
  }
}

// The colour chunks come before the text because PNG wants them ahead of the palette and the
// samples.
std::vector<PngChunk> PngMetadataChunks(const PictureMetadata& metadata) {
  std::vector<PngChunk> chunks;
  std::vector<uint8_t> data;
  if (std::any_of(std::begin(metadata.chromaticities), std::end(metadata.chromaticities),
                  [](uint32_t v) { return v != 0; })) {
    for (uint32_t value : metadata.chromaticities) PutBigEndian32(value, &data);
    chunks.push_back(Chunk("cHRM", std::move(data)));
  }
  if (metadata.gamma > 0) {
    // An earlier move may have left `data` in an unspecified state, so it is emptied before reuse.
    data.clear();
    PutBigEndian32(metadata.gamma, &data);
    chunks.push_back(Chunk("gAMA", data));
  }
  if (!metadata.icc.empty()) {
    // PNG requires a profile name of 1 to 79 bytes, hence the stand-by name and the cut.
    data = Bytes(metadata.iccName.empty() ? std::string("ICC profile") : metadata.iccName.substr(0, 79));
    data.insert(data.end(), {0, 0});  // the name's end, the method
    const std::vector<uint8_t> profile = Deflate(std::string(metadata.icc.begin(), metadata.icc.end()));
    data.insert(data.end(), profile.begin(), profile.end());
    chunks.push_back(Chunk("iCCP", std::move(data)));
  }
  if (metadata.srgbIntent >= 0) chunks.push_back(Chunk("sRGB", {static_cast<uint8_t>(metadata.srgbIntent)}));
  if (metadata.xResolution > 0.0 && metadata.yResolution > 0.0) {
    const bool physical = metadata.unit != PictureMetadata::Unit::None;
    data.clear();
    PutBigEndian32(physical ? PerMetre(metadata.xResolution, metadata.unit)
                            : static_cast<uint32_t>(std::lround(metadata.xResolution)),
                   &data);
    PutBigEndian32(physical ? PerMetre(metadata.yResolution, metadata.unit)
                            : static_cast<uint32_t>(std::lround(metadata.yResolution)),
                   &data);
    // 1 marks counts per metre, 0 an aspect ratio alone, as ReadChunk interprets them.
    data.push_back(physical ? 1 : 0);
    chunks.push_back(Chunk("pHYs", std::move(data)));
  }
  for (const PictureMetadata::Text& text : metadata.texts) chunks.push_back(TextChunk(text));
  return chunks;
}

}  // namespace cli
