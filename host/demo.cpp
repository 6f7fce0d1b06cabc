/*
 * Fills the demo folder: draws one sample picture, takes it through each entry of kPipelines and
 * writes a gallery page over the results. The sample has to be saved first, because every RunOne
 * reads sample.bmp from the folder. RunOne keeps bare file names in the GalleryEntry and puts the
 * folder before them only for the job. A failed pipeline is reported and left out of the page
 * while the rest go on; a failure to write the sample or the page ends the run.
 */
#include "demo.h"

#include <cstdio>
#include <filesystem>

#include "band_units.h"
#include "commands.h"
#include "demo_gallery.h"
#include "demo_sample.h"
#include "frequency_chain.h"
#include "lattice_saving.h"
#include "picture_pipeline.h"
#include "transform_sizes.h"

namespace cli {
namespace {

constexpr int kSampleSize = 512;
// Binary 1111, which selects layers 1 to 4.
constexpr uint32_t kAllLayers = 15;

struct DemoPipeline {
  const char* title;
  // Base of the output names: "lowpass-fft" gives lowpass-fft.bmp, lowpass-fft-input-spectrum.bmp
  // and, when there is a band, lowpass-fft-spectrum.bmp.
  const char* stem;
  int32_t kind;
  // Read only when `band` is given; the Hartley entry's Pass has no effect.
  BandForm form;
  const char* band;  // null: no filter
  const char* description;
};

const DemoPipeline kPipelines[] = {
    {"Low-pass FFT", "lowpass-fft", TRANSFORM_FFT, BandForm::Pass, "0:0.1",
     "Keeps the frequencies up to a tenth of the sampling rate: the zone plate's outer rings and the shapes' "
     "sharp edges are smoothed away."},
    {"High-pass FFT", "highpass-fft", TRANSFORM_FFT, BandForm::Pass, "0.1:",
     "Clears the frequencies below a tenth of the sampling rate: flat areas turn black, the outer rings and "
     "the edges remain."},
    {"Band-stop DCT", "bandstop-dct", TRANSFORM_DCT, BandForm::Stop, "0.15:0.3",
     "Clears one band of the whole-picture DCT: the rings of the zone plate whose frequency lies in the band "
     "fade to a flat ring."},
    {"Block DCT", "block-dct8", TRANSFORM_DCT8, BandForm::Pass, "0:0.5",
     "Keeps the coefficients of every 8 x 8 block up to about position 4 from its corner, the coarse ones that "
     "picture compression keeps: fine detail turns blocky."},
    {"Hartley round trip", "hartley-roundtrip", TRANSFORM_FHT, BandForm::Pass, nullptr,
     "Forward and inverse Hartley transform with no filter: the picture comes back as it was."},
};

std::string Inside(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

// Derives the printed command from the same table row that RunOne uses, so the two cannot drift
// apart in transform or band. The band-stop entry ends in "--stop 0.15:0.3", the Hartley entry
// right after the transform's name. The extra spectrum pictures are not part of the command.
std::string CommandLine(const DemoPipeline& pipeline) {
  std::string command = std::string("vexlar run sample.bmp -o ") + pipeline.stem + ".bmp -t " +
                        TransformName(pipeline.kind);
  if (pipeline.band != nullptr)
    command += std::string(pipeline.form == BandForm::Stop ? " --stop " : " --pass ") + pipeline.band;
  return command;
}

bool RunOne(const LibrarySession& session, const std::string& folder, const DemoPipeline& pipeline,
            GalleryEntry* entry, std::string* error) {
  Band band;
  if (pipeline.band != nullptr && !ParseBand(pipeline.band, pipeline.form, &band, error)) return false;
  // A null pointer stands for no filter. `band` is passed only after ParseBand has filled it, and
  // `chain` has to stay alive until the pipeline returns, as the job runs on its settings.
  const HostChainSetup chain(kAllLayers, pipeline.kind, pipeline.band != nullptr ? &band : nullptr);

  const std::string stem = pipeline.stem;
  *entry = {pipeline.title, pipeline.description, CommandLine(pipeline), stem + ".bmp",
            stem + "-input-spectrum.bmp", pipeline.band != nullptr ? stem + "-spectrum.bmp" : "", ""};
  PictureJob job;
  job.input = Inside(folder, "sample.bmp");
  job.output = Inside(folder, entry->result);
  job.spectra.transformed = Inside(folder, entry->inputSpectrum);
  // Without a band the name is empty and the path stays unset, so no filtered spectrum is
  // requested.
  if (!entry->spectrum.empty()) job.spectra.filtered = Inside(folder, entry->spectrum);
  StepTimes times;
  if (!RunPicturePipeline(session, job, chain.settings, &times, error)) return false;
  entry->timings = times.Describe();
  std::printf("  %-20s %-24s %s\n", pipeline.title, entry->result.c_str(), entry->timings.c_str());
  return true;
}

// Draws the sample picture and saves it as `name` in the folder, with its step times.
bool WriteSample(const LibrarySession& session, const std::string& folder, const std::string& name,
                 std::string* error) {
  StepTimes times;
  times.Start("make");
  const Picture sample = MakeDemoSample(kSampleSize);
  times.Stop();
  times.Start("save");
  if (!SavePicture(session, sample, Inside(folder, name), error)) return false;
  times.Stop();
  std::printf("  %-20s %-24s %s\n", "sample picture", name.c_str(), times.Describe().c_str());
  return true;
}

}  // namespace

int RunDemo(const LibrarySession& session, const std::string& folder) {
  std::error_code code;
  std::filesystem::create_directories(folder, code);
  // An existing folder is no error, so the demo can be repeated into it. The second test refuses a
  // path that does not lead to a directory.
  if (code || !std::filesystem::is_directory(folder, code)) {
    std::fprintf(stderr, "vexlar: %s: cannot make the demo folder\n", folder.c_str());
    return kExitFailure;
  }
  std::printf("vexlar demo: writing into %s\n", folder.c_str());
  Gallery gallery;
  gallery.sample = "sample.bmp";
  std::string error;
  if (!WriteSample(session, folder, gallery.sample, &error)) {
    std::fprintf(stderr, "vexlar: %s\n", error.c_str());
    return kExitFailure;
  }

  int failures = 0;
  for (const DemoPipeline& pipeline : kPipelines) {
    // A fresh entry for each pipeline, so nothing from a failed one carries over.
    GalleryEntry entry;
    if (!RunOne(session, folder, pipeline, &entry, &error)) {
      std::fprintf(stderr, "vexlar: %s: %s\n", pipeline.title, error.c_str());
      ++failures;
      continue;
    }
    gallery.entries.push_back(entry);
  }
  const std::string index = Inside(folder, "index.html");
  // The page is written even after failed pipelines, with the sections that did succeed; the exit
  // status still reports the failures.
  if (!WriteGallery(index, gallery, &error)) {
    std::fprintf(stderr, "vexlar: %s\n", error.c_str());
    return kExitFailure;
  }
  std::printf("open %s to see the pictures\n", index.c_str());
  return failures == 0 ? kExitOk : kExitFailure;
}

}  // namespace cli
