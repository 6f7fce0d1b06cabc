/*
 * Draws the input pictures, runs each entry of kPipelines as if its options had been typed, and
 * writes a gallery page over the results. Arguments composes one list that serves both the printed
 * command and, through ParseArguments, the Options from which RunOne sets up the chain and the
 * job. Names stay relative in the arguments and on the page; the folder is added when files are
 * opened. The table's order matters, since the mask for "masked" is painted from a spectrum that
 * "despiked" writes. A failed pipeline is skipped, whereas a failed input picture or page ends the
 * run.
 */
#include "demo/demo.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "demo/demo_gallery.h"
#include "demo/demo_sample.h"
#include "formats/lattice_saving.h"
#include "formats/picture_formats.h"
#include "pipeline/frequency_chain.h"
#include "pipeline/picture_pipeline.h"

namespace cli {
namespace {

constexpr int kSampleSize = 512;

struct DemoInput {
  // Both the file name inside the demo folder and the key by which kPipelines refers to the
  // picture, so a change here has to be made there too.
  const char* name;
  Picture (*make)(int size);
};

const DemoInput kInputs[] = {
    {"sample.bmp", MakeDemoSample},
    {"striped.bmp", MakeStripedSample},
    {"periodic-noise.bmp", MakePeriodicNoiseSample},
};

// One pipeline: its input and the options of `vexlar run` that make it. The demo runs
// exactly the command line it prints, so the page's lines reproduce its pictures.
struct DemoPipeline {
  const char* title;
  // Base of all the entry's output names. PaintDemoMask opens a file named after the stem
  // "despiked", so that one cannot be renamed alone.
  const char* stem;
  const char* input;
  // Only what goes beyond input and output: Arguments adds -o and the spectrum and gain files
  // itself.
  std::vector<const char*> options;
  const char* description;
};

// Each option and each value is a string of its own, because HasOption compares whole strings:
// "--pass 0:0.1" written as one string would not count as a filter.
const DemoPipeline kPipelines[] = {
    {"Low-pass FFT, hard edge", "lowpass-fft", "sample.bmp", {"-t", "fft", "--pass", "0:0.1"},
     "Keeps exactly the frequencies up to a tenth of the sampling rate and clears the rest: the zone plate's outer "
     "rings fade to grey and the shapes' edges soften, but the sharp edge of the band rings: faint ripples run "
     "along every edge and around the centre of the zone plate."},
    {"Low-pass FFT, Gaussian edge", "lowpass-gaussian", "sample.bmp",
     {"-t", "fft", "--pass", "0:0.1", "--shape", "gaussian"},
     "The same cut-off with a Gaussian edge (gain 1/2 at 0.1): the edges soften without ripples. The gain picture "
     "shows the weight of every coefficient, white 1 to black 0."},
    {"High-pass FFT", "highpass-fft", "sample.bmp", {"-t", "fft", "--pass", "0.1:"},
     "Clears the frequencies below a tenth of the sampling rate: flat areas turn black, the outer rings and the "
     "edges remain."},
    {"Band-stop DCT", "bandstop-dct", "sample.bmp", {"-t", "dct", "--stop", "0.15:0.3"},
     "Clears one band of the whole-picture DCT: the rings of the zone plate whose frequency lies in the band fade "
     "to a flat ring."},
    {"Block DCT", "block-dct8", "sample.bmp", {"-t", "dct8", "--pass", "0:0.25"},
     "Keeps the frequencies up to a quarter of the sampling rate in every 8 x 8 block, positions up to about 4 of "
     "8 from the block's corner, the coarse ones that picture compression keeps: fine detail turns blocky."},
    {"Stripe removal", "destriped", "striped.bmp",
     {"-t", "fft", "--stripes", "horizontal:2", "--shape", "butterworth"},
     "Horizontal stripes put their energy on the vertical axis of the spectrum (the bright dots above and below "
     "the centre). The stripe mask damps a narrow wedge around that axis, sparing the lowest frequencies: the "
     "stripes go and the shapes stay, but their own share of that axis goes too, which leaves faint bands level "
     "with their top and bottom edges. Stripes of one period, as these (6 pixels), are a single pair of peaks: "
     "a notch on it, `--notch 0,0.1667:0.02 --shape gaussian`, takes less of the shapes with it (here an rms "
     "difference of 3.0 grey levels from the picture without stripes, against 3.5 for the stripe mask), and on "
     "a photograph far less; the stripe mask is the tool for stripes of uneven spacing or of many periods, whose "
     "energy spreads along the axis."},
    {"Notch on periodic noise", "notched", "periodic-noise.bmp",
     {"-t", "fft", "--notch", "0.1875,0.125:0.02", "--shape", "gaussian"},
     "A diagonal pattern of 0.1875 by 0.125 cycles per pixel shows as a pair of bright peaks in the spectrum. "
     "A notch at that frequency (and its mirror) removes them and the pattern with them."},
    {"Peaks found and notched", "despiked", "periodic-noise.bmp", {"-t", "fft", "--despike", "--mark-peaks"},
     "The host finds the peaks itself, rings them on the spectra and notches them. vexlar peaks "
     "periodic-noise.bmp lists the pattern at -0.1875, -0.125 cycles per pixel (a period of 4.4 pixels at 146 "
     "degrees, 83 dB above the spectrum around it) and three weaker harmonics that rounding the pattern to whole "
     "grey levels made; -v prints the four --notch options used."},
    {"Painted mask", "masked", "periodic-noise.bmp", {"-t", "fft", "--mask", "painted-mask.bmp"},
     "The spectrum picture of the pipeline above with a black disc painted over one of the two peaks (the lower "
     "right one), given as the mask: the pixels that are still the spectrum's pass, the painted ones stop, and "
     "the disc stops the other peak of the pair too."},
    {"Hartley round trip", "hartley-roundtrip", "sample.bmp", {"-t", "fht"},
     "Forward and inverse Hartley transform with no filter: the picture comes back sample for sample."},
};

// `name` has to be relative: joining an absolute path with std::filesystem drops the folder.
std::string Inside(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

// Compares contents, not addresses, since `name` is a std::string. Values such as "fft" are
// compared as well, so a value must not be spelt like an option that is asked about.
bool HasOption(const DemoPipeline& pipeline, const std::string& name) {
  for (const char* option : pipeline.options)
    if (name == option) return true;
  return false;
}

// The command line of a pipeline, as run inside the demo folder.
std::vector<std::string> Arguments(const DemoPipeline& pipeline, GalleryEntry* entry) {
  const std::string stem = pipeline.stem;
  // The options that put a filter into the chain. A new kind of filter option in kPipelines has to
  // be added here, or its section gets no spectrum after the filter.
  const bool filtered = HasOption(pipeline, "--pass") || HasOption(pipeline, "--stop") ||
                        HasOption(pipeline, "--stripes") || HasOption(pipeline, "--notch") ||
                        HasOption(pipeline, "--despike") || HasOption(pipeline, "--mask");
  // The gain picture depends on --shape alone: "lowpass-gaussian", "destriped" and "notched" get
  // one, while the hard-edged "lowpass-fft" does not.
  const bool gain = HasOption(pipeline, "--shape");
  *entry = {pipeline.title, pipeline.description, {}, pipeline.input, stem + ".bmp", stem + "-input-spectrum.bmp",
            filtered ? stem + "-spectrum.bmp" : "", gain ? stem + "-gain.bmp" : "", "", ""};
  // For "notched" the list becomes run periodic-noise.bmp -o notched.bmp, the table's options,
  // then --input-spectrum notched-input-spectrum.bmp, --spectrum notched-spectrum.bmp and
  // --gain-picture notched-gain.bmp.
  std::vector<std::string> arguments = {"run", pipeline.input, "-o", entry->result};
  arguments.insert(arguments.end(), pipeline.options.begin(), pipeline.options.end());
  arguments.insert(arguments.end(), {"--input-spectrum", entry->inputSpectrum});
  if (filtered) arguments.insert(arguments.end(), {"--spectrum", entry->spectrum});
  if (gain) arguments.insert(arguments.end(), {"--gain-picture", entry->gain});
  // The page's copy starts with the program name. The returned list does not, because
  // ParseArguments puts it in front itself.
  entry->arguments = {"vexlar"};
  entry->arguments.insert(entry->arguments.end(), arguments.begin(), arguments.end());
  return arguments;
}

bool ParseArguments(const std::vector<std::string>& arguments, Options* options, std::string* error) {
  // Holds the program name first, as in main's argv. The other pointers borrow from `arguments`,
  // which in RunOne is a temporary that lasts until the parse has returned.
  std::vector<const char*> argv = {"vexlar"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

bool RunOne(const LibrarySession& session, const std::string& folder, const DemoPipeline& pipeline,
            GalleryEntry* entry, std::string* error) {
  Options options;
  // Arguments also fills *entry, so this call has to come before anything below reads or completes
  // the entry.
  if (!ParseArguments(Arguments(pipeline, entry), &options, error)) return false;
  HostChainSetup chain(options.layerMask, options.kind, options.filtering);
  TakeSpectrumOptions(options, &chain.settings);
  // The option holds the bare name, as typed inside the demo folder. The chain needs the path with
  // the folder, while the page keeps the bare name for its link.
  if (!options.mask.empty()) chain.settings.mask = Inside(folder, options.mask);
  if (!options.mask.empty()) entry->mask = options.mask;

  PictureJob job;
  job.input = Inside(folder, options.operands[0]);
  job.output = Inside(folder, options.output);
  job.spectra.transformed = Inside(folder, options.inputSpectrum);
  // Tested first because Inside would turn an empty name into the path of the folder itself.
  if (!options.spectrum.empty()) job.spectra.filtered = Inside(folder, options.spectrum);
  if (!options.gainPicture.empty()) job.spectra.gain = Inside(folder, options.gainPicture);
  StepTimes times;
  // `chain` and `options` stay in scope for the whole run; the timings are taken only after it,
  // when the steps have been recorded.
  if (!RunPicturePipeline(session, job, chain.settings, &times, error)) return false;
  entry->timings = times.Describe();
  std::printf("  %-28s %-24s %s\n", pipeline.title, entry->result.c_str(), entry->timings.c_str());
  return true;
}

// Draws an input picture and saves it in the folder, with its step times.
bool WriteInput(const LibrarySession& session, const std::string& folder, const DemoInput& input,
                std::string* error) {
  StepTimes times;
  times.Start();
  const Picture picture = input.make(kSampleSize);
  // The step gets its name when it stops, not when it starts.
  times.Stop("make");
  times.Start();
  if (!SavePicture(session, picture, Inside(folder, input.name), error)) return false;
  times.Stop("save");
  std::printf("  %-28s %-24s %s\n", "input picture", input.name, times.Describe().c_str());
  return true;
}

// The mask of the "masked" pipeline: the spectrum picture that the "despiked" one drew,
// with a black disc painted over the pattern's peak at (0.1875, 0.125) alone, as a user
// paints it.
bool PaintDemoMask(const LibrarySession& session, const std::string& folder, std::string* error) {
  LoadedPicture spectrum;
  // The demo's own picture, just written: no check beyond the host's limits.
  if (!ReadPicture(session, Inside(folder, "despiked-input-spectrum.bmp"), GeometryCheck(), &spectrum, error))
    return false;
  spectrum.ToFloatPlanes();
  const Raster& raster = spectrum.raster;
  Picture painted(static_cast<int>(raster.width), static_cast<int>(raster.height));
  // The picture has zero frequency at its centre and spans one cycle per pixel, so 3/16 of the
  // width is 0.1875 and 1/8 of the height is 0.125. At 512 by 512 the disc's centre is (256 + 96,
  // 256 + 64) = (352, 320). Another pattern frequency in the noise picture would need other
  // fractions here.
  const int cx = painted.width / 2 + painted.width * 3 / 16, cy = painted.height / 2 + painted.height / 8;
  for (int y = 0; y < painted.height; ++y)
    for (int x = 0; x < painted.width; ++x) {
      const size_t i = painted.Index(x, y);
      // A grey picture gives its single channel for all three values; a colour one is read in the
      // order 2, 1, 0 by the call below.
      const auto level = [&](int c) { return static_cast<uint8_t>(raster.FileChannel(raster.colour ? c : 0)[i]); };
      // A squared distance of at most 64 is a radius of 8 pixels: (360, 320) is painted, (361,
      // 320) is not.
      const bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 64;
      if (disc) painted.Set(x, y, 0, 0, 0);
      else painted.Set(x, y, level(2), level(1), level(0));
    }
  return SavePicture(session, painted, Inside(folder, "painted-mask.bmp"), error);
}

}  // namespace

int RunDemo(const LibrarySession& session, const std::string& folder) {
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  // The error-code overloads report failure here instead of throwing. A folder that already exists
  // passes, so its pictures can be made anew.
  if (code || !std::filesystem::is_directory(folder, code)) {
    std::fprintf(stderr, "vexlar: %s: cannot make the demo folder\n", folder.c_str());
    return kExitFailure;
  }
  std::printf("vexlar demo: writing into %s\n", folder.c_str());
  std::string error;
  // All inputs are written before the first pipeline, since the pipelines read them back from the
  // folder.
  for (const DemoInput& input : kInputs) {
    if (!WriteInput(session, folder, input, &error)) {
      std::fprintf(stderr, "vexlar: %s\n", error.c_str());
      return kExitFailure;
    }
  }

  Gallery gallery;
  int failures = 0;
  for (const DemoPipeline& pipeline : kPipelines) {
    GalleryEntry entry;
    // Painted just before the pipeline that reads it, at a point where "despiked" has had its
    // turn. If that spectrum cannot be read, this pipeline counts as failed and is skipped too.
    if (HasOption(pipeline, "--mask") && !PaintDemoMask(session, folder, &error)) {
      std::fprintf(stderr, "vexlar: %s: %s\n", pipeline.title, error.c_str());
      ++failures;
      continue;
    }
    if (!RunOne(session, folder, pipeline, &entry, &error)) {
      std::fprintf(stderr, "vexlar: %s: %s\n", pipeline.title, error.c_str());
      ++failures;
      continue;
    }
    // Reached only after success, so a failed pipeline gets no section with missing pictures.
    gallery.entries.push_back(entry);
  }
  const std::string index = Inside(folder, "index.html");
  if (!WriteGallery(index, gallery, &error)) {
    std::fprintf(stderr, "vexlar: %s\n", error.c_str());
    return kExitFailure;
  }
  std::printf("open %s to see the pictures\n", index.c_str());
  // A page with some sections missing still counts as a failure, so a script can tell from the
  // status.
  return failures == 0 ? kExitOk : kExitFailure;
}

}  // namespace cli
