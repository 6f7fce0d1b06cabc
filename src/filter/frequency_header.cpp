/*
 * Carries a frequency record's descriptive fields into a record that already exists. The untyped
 * record pointers are cast without a check, so both indices must name items that hold a
 * FrequencyRecord.
 */
#include "filter/frequency_header.h"

#include <cstring>

#include "frame/text_field.h"

void CopyFrequencyHeader(const DataSet* source, int sourceIndex, DataSet* target, int targetIndex) {
  const auto& from = *static_cast<const FrequencyRecord*>(source->items[sourceIndex].record);
  auto& to = *static_cast<FrequencyRecord*>(target->items[targetIndex].record);
  to.transformKind = from.transformKind;
  // Packed arrays may be misaligned, so they move bytewise, each with its full size.
  std::memcpy(to.sizes, from.sizes, sizeof to.sizes);
  std::memcpy(to.scales, from.scales, sizeof to.scales);
  std::memcpy(to.origSizes, from.origSizes, sizeof to.origSizes);
  std::memcpy(to.origLayerTypes, from.origLayerTypes, sizeof to.origLayerTypes);
  to.imageFlag = from.imageFlag;
  CopyTextField(to.text1, from.text1);
  CopyTextField(to.text2, from.text2);
  std::memcpy(to.extraShorts, from.extraShorts, sizeof to.extraShorts);
  std::memcpy(to.extraLongs, from.extraLongs, sizeof to.extraLongs);
}
