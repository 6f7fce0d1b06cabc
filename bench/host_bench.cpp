// The command-line host's picture pipeline end to end on a 2048 x 2048 bitmap (load,
// real FFT, low-pass, inverse, save), side by side with the same job written directly
// against FFTW with a plain bitmap reader and writer ("ratio": ours over FFTW's); and
// `run -j N` over several files. The host runs through the built library beside this
// program, as `vexlar run` does; the process figures run `vexlar run` against the FFTW
// pipeline's own program, each from its start to its exit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fftw_pipeline.h"
#include "filtering/band_units.h"
#include "pipeline/batch_runner.h"
#include "pipeline/picture_pipeline.h"
#include "side_by_side.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 2048;
constexpr int kBatchSide = 512;
constexpr int kBatchFiles = 8;
constexpr const char* kBand = "0:0.1";

std::string Scratch(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / "vexlar-host-bench";
  fs::create_directories(folder);
  return (folder / name).string();
}

// A test picture of the given side, written once.
std::string PictureFile(int side, int index) {
  const std::string path = Scratch("in-" + std::to_string(side) + "-" + std::to_string(index) + ".bmp");
  if (fs::exists(path)) return path;
  std::vector<std::vector<uint8_t>> planes(3, std::vector<uint8_t>(static_cast<size_t>(side) * side));
  for (int c = 0; c < 3; ++c)
    for (size_t i = 0; i < planes[c].size(); ++i)
      planes[c][i] = static_cast<uint8_t>((i * (131 + index) + c * 7 + (i / side) * 3) >> 3);
  WriteBitmap(path, side, side, planes);
  return path;
}

// The hard pass band kBand.
cli::FilterRequest BenchRequest() {
  cli::FilterRequest request;
  std::string error;
  request.hasBand = cli::ParseBandRequest(kBand, cli::BandForm::Pass, &request.band, &error);
  return request;
}

// The library session and the FFT low-pass settings of every host run.
struct HostChain {
  cli::LibrarySession session;
  const cli::FilterRequest request = BenchRequest();
  const cli::HostChainSetup setup{15, TRANSFORM_FFT, request};
  std::string error;
  bool open = session.Open(LibraryHandle::BesideExecutable(), &error);
};

HostChain& Chain() {
  static HostChain chain;
  return chain;
}

bool RunHostJob(const std::string& input, const std::string& output, std::string* error) {
  cli::PictureJob job;
  job.input = input;
  job.output = output;
  cli::StepTimes times;
  return cli::RunPicturePipeline(Chain().session, job, Chain().setup.settings, &times, error);
}

// Files per second through the host's own batch runner with N jobs.
void HostBatch(benchmark::State& state) {
  if (!Chain().open) return state.SkipWithError(Chain().error.c_str());
  std::vector<std::string> inputs;
  for (int i = 0; i < kBatchFiles; ++i) inputs.push_back(PictureFile(kBatchSide, i));
  const int jobs = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const int failures = cli::RunBatch(inputs.size(), jobs, [&](size_t i, std::string* error) {
      return RunHostJob(inputs[i], Scratch("batch-out-" + std::to_string(i) + ".bmp"), error);
    });
    if (failures != 0) return state.SkipWithError("a file of the batch failed");
  }
  state.counters["files/s"] = benchmark::Counter(kBatchFiles, benchmark::Counter::kIsIterationInvariantRate);
}

// Percent of the bytes of two equally sized pictures that differ by more than 1: the
// host and the FFTW pipeline must do the same job.
double DifferingPercent(const std::string& a, const std::string& b) {
  std::vector<std::vector<uint8_t>> pa, pb;
  if (!ReadBitmap(a, kSide, &pa) || !ReadBitmap(b, kSide, &pb)) return 100.0;
  size_t differing = 0, total = 0;
  for (size_t c = 0; c < pa.size(); ++c)
    for (size_t i = 0; i < pa[c].size(); ++i, ++total) differing += std::abs(int(pa[c][i]) - int(pb[c][i])) > 1;
  return 100.0 * double(differing) / double(total);
}

// The pipeline's low-pass radius in steps of the 2048 grid: the Filter module's upper
// bound for the band, in its steps of 1/1024 of the sampling rate.
long PeerRadius() {
  return static_cast<long>(cli::FilterUnits(BenchRequest().band, TRANSFORM_FFT).high - 1) * kSide / 1024;
}

// One FFTW pipeline for every in-process row, so that all of them time the same plans.
FftwPipeline& Peer() {
  static FftwPipeline* const peer = new FftwPipeline(kSide, PeerRadius());
  return *peer;
}

// The host's pipeline side by side with FFTW's: both in this process, or both as a
// process of their own (start, library loading or FFTW's planning from its wisdom, the
// job, exit), `vexlar run` against the FFTW pipeline's program.
void PipelineAgainstFftw(benchmark::State& state, bool process) {
  if (!process && !Chain().open) return state.SkipWithError(Chain().error.c_str());
  const std::string input = PictureFile(kSide, 0);
  const std::string ours = Scratch("host-out.bmp"), theirs = Scratch("fftw-out.bmp");
  const fs::path folder = fs::path(LibraryHandle::BesideExecutable()).parent_path();
  const std::string command =
      "'" + (folder / "vexlar").string() + "' run '" + input + "' -o '" + ours + "' --pass " + kBand + " >/dev/null";
  const std::string peerCommand = "'" + (folder / "vexlar_fftw_pipeline").string() + "' " + std::to_string(kSide) +
                                  " " + std::to_string(PeerRadius()) + " '" + input + "' '" + theirs + "'";
  bool failed = false;
  std::string error;
  const Side host{[&] {
    failed |= process ? std::system(command.c_str()) != 0 : !RunHostJob(input, ours, &error);
  }};
  const Side peer{[&] { failed |= process ? std::system(peerCommand.c_str()) != 0 : !Peer().Run(input, theirs); }};
  SideBySide(state, host, peer);
  if (failed) return state.SkipWithError(error.empty() ? "a pipeline failed" : error.c_str());
  state.counters["differing_pct"] = DifferingPercent(ours, theirs);
}

const bool registered = [] {
  RegisterSideBySide("Pipeline/2048/host_in_process", [](benchmark::State& s) { PipelineAgainstFftw(s, false); });
  RegisterSideBySide("Pipeline/2048/vexlar_run", [](benchmark::State& s) { PipelineAgainstFftw(s, true); });
  return true;
}();

BENCHMARK(HostBatch)
    ->Name("Batch/512x8/jobs")
    ->Arg(1)
    ->Arg(2)
    ->Arg(static_cast<int>(std::max(3u, std::thread::hardware_concurrency())))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
