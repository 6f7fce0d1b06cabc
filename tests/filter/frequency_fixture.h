// Frequency records as the forward transform leaves them, on the test's own storage,
// and a picture of what a filter kept of them.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "vexlar/records.h"
#include "support/record_builders.h"

enum class LayerForm { Packed, Complex, Real };

struct HostFrequency : HostSet<FrequencyRecord> {
  std::vector<float> main[VX_LAYER_SLOTS];
  std::vector<float> second[VX_LAYER_SLOTS];
  LayerForm forms[VX_LAYER_SLOTS] = {};

  HostFrequency(int16_t kind, int16_t x, int16_t y, int16_t z) : HostSet(DATA_FREQUENCY) {
    record.transformKind = kind;
    const int16_t sizes[3] = {x, y, z};
    std::memcpy(record.sizes, sizes, sizeof sizes);
    std::memcpy(record.origSizes, sizes, sizeof sizes);
    const float scales[3] = {1.0f, 1.0f, 1.0f};
    std::memcpy(record.scales, scales, sizeof scales);
    record.imageFlag = 1;
  }

  int16_t Size(int axis) const { return record.sizes[axis]; }
  size_t Elements() const { return static_cast<size_t>(Size(0)) * Size(1) * Size(2); }
  // Lines along the first axis that is not 1.
  size_t Lines() const {
    for (int a = 0; a < 3; ++a)
      if (Size(a) > 1) return Elements() / static_cast<size_t>(Size(a));
    return 1;
  }

  // Layer `k` with distinct non-zero values (`seed` keeps layers apart).
  void AddLayer(int k, LayerForm form, float seed = 1.0f) {
    forms[k] = form;
    main[k].resize(form == LayerForm::Complex ? 2 * Elements() : Elements());
    for (size_t i = 0; i < main[k].size(); ++i) main[k][i] = seed + static_cast<float>(i);
    record.coefs[k] = main[k].data();
    if (form == LayerForm::Packed) {
      second[k].resize(2 * Lines());
      for (size_t i = 0; i < second[k].size(); ++i) second[k][i] = -seed - static_cast<float>(i);
      record.coefs2[k] = second[k].data();
    }
  }
};

// 'X' for a coefficient copied bit for bit, '.' for one cleared to +0, '?' otherwise.
inline char Fate(const float* in, const float* out, int floats) {
  if (std::memcmp(in, out, floats * sizeof(float)) == 0) return 'X';
  const float zero[2] = {0.0f, 0.0f};
  return std::memcmp(out, zero, floats * sizeof(float)) == 0 ? '.' : '?';
}

// One string per line along axis 0 (lines of every slice in memory order); a packed
// line ends with '|' and the fate of its NyquistPlane value.
inline std::vector<std::string> Picture(const HostFrequency& in, const FrequencyRecord& out, int k) {
  const LayerForm form = in.forms[k];
  const size_t lines = in.Lines();
  const size_t lineLength = in.Elements() / lines;
  const size_t values = form == LayerForm::Packed ? lineLength / 2 : lineLength;
  const int floats = form == LayerForm::Real ? 1 : 2;
  const float* outMain = out.coefs[k];
  const float* outSecond = out.coefs2[k];
  std::vector<std::string> rows;
  for (size_t line = 0; line < lines; ++line) {
    std::string row;
    for (size_t v = 0; v < values; ++v) {
      const size_t at = (line * values + v) * floats;
      row += Fate(&in.main[k][at], outMain + at, floats);
    }
    if (form == LayerForm::Packed) {
      row += '|';
      row += Fate(&in.second[k][2 * line], outSecond + 2 * line, 2);
    }
    rows.push_back(row);
  }
  return rows;
}
