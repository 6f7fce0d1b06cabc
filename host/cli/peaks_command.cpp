/*
 * Prints the peaks found in each picture given, as a text table or as one JSON object per picture.
 * For each input, ListPeaks reserves memory, reads the picture, averages its chosen layers into
 * one grey plane and searches that plane. A failing input is reported on standard error and the
 * rest are still handled, with the exit status remembering the failure.
 */
#include "cli/peaks_command.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "formats/picture_formats.h"
#include "pipeline/memory_budget.h"

namespace cli {
namespace {

void PrintText(const std::string& input, const GreyPlane& grey, const std::vector<SpectrumPeak>& peaks, bool named) {
  if (named) std::printf("%s:\n", input.c_str());
  if (peaks.empty()) {
    std::printf("no peak above the background in this %lld x %lld picture\n", static_cast<long long>(grey.width),
                static_cast<long long>(grey.height));
    return;
  }
  // The last column is 9 wide here and %6.1f plus " dB" in the rows, 6 + 3 = 9, so the table lines
  // up.
  std::printf("%9s %9s %9s %7s %9s\n", "fx", "fy", "period", "angle", "strength");
  for (const SpectrumPeak& peak : peaks)
    std::printf("%9.4f %9.4f %9.2f %7.1f %6.1f dB\n", peak.fx, peak.fy, peak.period, peak.angle, peak.strength);
}

void PrintJson(const std::string& input, const GreyPlane& grey, const PeakSearch& search,
               const std::vector<SpectrumPeak>& peaks) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const SpectrumPeak& peak : peaks)
    list.push_back({{"fx", peak.fx},
                    {"fy", peak.fy},
                    {"period", peak.period},
                    {"angle", peak.angle},
                    {"strength_db", peak.strength}});
  const nlohmann::ordered_json line = {{"input", input},
                                       {"width", grey.width},
                                       {"height", grey.height},
                                       {"threshold_db", search.threshold},
                                       {"peaks", list}};
  // An indent of -1 keeps the object on one line, so several inputs give one line each. File names
  // need not be valid UTF-8; `replace` swaps bad bytes for a replacement character where dump
  // would otherwise throw.
  std::printf("%s\n", line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

}  // namespace

bool GreyOfPicture(const Raster& picture, uint32_t layerMask, const std::string& input, GreyPlane* grey,
                   std::string* error) {
  if (picture.depth != 1) {
    *error = input + ": peaks searches one picture, and this file holds a stack of " + std::to_string(picture.depth);
    return false;
  }
  // Three colour planes give (1 << 3) - 1 = 7. A mask of 15 means all and shrinks to the planes
  // present, while mask 4 on a one-plane picture is refused, as 4 & ~1 leaves 4.
  const uint32_t present = (1u << picture.ColourPlanes()) - 1;
  const uint32_t chosen = layerMask == 15 ? present : layerMask;
  if ((chosen & ~present) != 0) {
    *error = input + ": layers " + DescribeLayers(chosen & ~present) + " are not in this picture";
    return false;
  }
  grey->width = picture.width;
  grey->height = picture.height;
  grey->samples.assign(picture.PlaneSize(), 0.0f);
  int used = 0;
  for (int k = 0; k < picture.ColourPlanes(); ++k) {
    if ((chosen & (1u << k)) == 0) continue;
    const std::vector<float>& plane = picture.planes[static_cast<size_t>(k)];
    for (size_t i = 0; i < plane.size(); ++i) grey->samples[i] += plane[i];
    ++used;
  }
  for (float& sample : grey->samples) sample /= static_cast<float>(used);
  return true;
}

int ListPeaks(const LibrarySession& session, const Options& options) {
  int status = kExitOk;
  MemoryBudget budget(DefaultMemoryLimit());
  for (const std::string& input : options.operands) {
    LoadedPicture loaded;
    GreyPlane grey;
    std::vector<SpectrumPeak> peaks;
    std::string error;
    // The picture's peak is estimated from its header, against the machine's memory.
    MemoryReservation reservation(&budget);
    // The reservation is declared outside this check and lives until the end of the loop body, so
    // it spans the search as well as the reading.
    const GeometryCheck check = [&](const PictureGeometry& geometry, std::string* why) {
      PictureWork work;
      work.layerMask = 1;  // one grey plane through the FFT
      return reservation.Take(EstimatePicturePeak(geometry, work), why);
    };
    bool found = ReadPicture(session, input, check, &loaded, &error);
    if (found) {
      loaded.ToFloatPlanes();
      found = GreyOfPicture(loaded.raster, options.layerMask, input, &grey, &error);
    }
    if (found && !FindPeaks(session, grey, options.peakSearch, &peaks, &error)) error = input + ": " + error;
    // `found` is still true when FindPeaks fails; the message, never empty once the input's name
    // is put before it, carries the failure.
    found = found && error.empty();
    if (!found) {
      // Flushes the results printed so far, so that the message follows them when both streams go
      // to one place.
      std::fflush(stdout);
      std::fprintf(stderr, "vexlar: %s\n", error.c_str());
      status = kExitFailure;
      continue;
    }
    if (options.json) PrintJson(input, grey, options.peakSearch, peaks);
    else PrintText(input, grey, peaks, options.operands.size() > 1);
  }
  return status;
}

}  // namespace cli
