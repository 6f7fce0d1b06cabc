// The command line of `vexlar`: a command and its options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filtering/band_units.h"
#include "filtering/filter_request.h"
#include "formats/picture_formats.h"
#include "formats/sample_types.h"
#include "formats/volume_io.h"
#include "pipeline/frequency_chain.h"
#include "spectrum/magnitude_picture.h"
#include "spectrum/magnitude_scale.h"
#include "spectrum/peak_finder.h"

namespace cli {

// Manual and Completion print the man page and the bash completion script, which the
// build installs.
enum class Command { None, Usage, Version, Manual, Completion, Modules, Help, Run, Volume, Demo, Setup, Report, Peaks, Studio };

struct Options {
  Command command = Command::None;
  std::string library;              // --library PATH; empty: beside the executable
  std::vector<std::string> operands;  // input files, or the module name
  std::string output;               // -o
  int32_t kind = 0;                 // --transform (TRANSFORM_FFT)
  uint32_t layerMask = 15;          // --layers
  bool alphaLayer = false;          // --layers names 4 or alpha, which "all" leaves out
  FilterRequest filtering;          // --pass, --stop, --band, --structures, --sigma, --high,
                                    // --shape, --stripes, --notch, --pad, --units, --per-slice
  // The band as given, parsed once every option is known (--units decides its range).
  std::string bandText;
  BandForm bandForm = BandForm::Pass;
  bool sigmaBand = false;           // the band is --sigma
  bool sigmaHigh = false;           // --high
  std::string spectrum;             // --spectrum: the data the inverse transform gets
  std::string inputSpectrum;        // --input-spectrum: the forward transform's output
  SpectrumStyle spectrumStyle = SpectrumStyle::Colour;
  SpectrumScaling spectrumScaling;  // --spectrum-scale, --spectrum-clip
  std::string gainPicture;          // --gain-picture: the host's gain
  std::string spectrumData;         // --spectrum-data: magnitudes as floating-point NRRD
  SpectrumPart spectrumPart = SpectrumPart::Magnitude;  // --spectrum-part: what the data holds
  int spectrumZoom = 1;             // --spectrum-zoom: the centre of the pictures enlarged K times
  bool markPeaks = false;           // --mark-peaks: found peaks ringed on the spectrum pictures
  std::string mask;                 // --mask: a gain painted on the spectrum picture
  bool despike = false;             // --despike[=DB]: notch every peak found above DB
  double despikeThreshold = kDespikeThreshold;
  PeakSearch peakSearch;            // peaks --threshold
  bool json = false;                // peaks --json
  int jobs = 1;                     // -j
  uint64_t maxMemory = 0;           // --max-memory in bytes; 0: the machine's memory
  bool ask = false;                 // --ask
  bool verbose = false;             // -v
  ResultOptions result;             // --output-type, --offset, --autoscale
  bool hasRawSize = false;          // --size
  int64_t rawSizes[3] = {0, 0, 0};
  VoxelType rawType = VoxelType::Signed16;  // --type
  bool hasRawType = false;
  std::string format;               // --format: the output's format; empty for the default
  std::string inputsFrom;           // --inputs-from: a list of inputs, one a line ("-": standard input)
  bool inputsNul = false;           // --null: the list's names end with NUL instead
  int shardIndex = 1;               // --shard K/N, or --shard-from VAR/N with K read from VAR
  int shardCount = 1;
  bool skipExisting = false;        // --skip-existing
  std::string report;               // --report: the JSON Lines file each job appends to
  int port = 0;                     // --port: the studio's; 0 for any free one
  bool noOpen = false;              // --no-open: the studio opens no browser
  std::string helpTopic;            // Command::Usage: the command whose help is asked for, or
                                    // empty for all of them
  int pngLevel = kDefaultPngLevel;  // --png-level
  PictureWriteSettings writing;     // --quality, --drop-alpha
};

// The spectrum and peak options of a chain: style, scale, zoom, data part, marks, --despike, --mask.
void TakeSpectrumOptions(const Options& options, ChainSettings* settings);

// Parses argv[1 ...]. False with a one-line message for any mistake.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);

}  // namespace cli
