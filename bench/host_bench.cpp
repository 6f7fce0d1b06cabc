// The command-line host's picture pipeline end to end on a 2048 x 2048 bitmap (load,
// real FFT, low-pass, inverse, save), side by side with the same job written directly
// against FFTW with a plain bitmap reader and writer ("ratio": ours over FFTW's); and
// `run -j N` over several files. The host runs through the built library beside this
// program, as `vexlar run` does; the process figure adds the program's start and the
// library's loading.
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "filtering/band_units.h"
#include "pipeline/batch_runner.h"
#include "pipeline/picture_pipeline.h"
#include "side_by_side.h"
#include "support/bmp_writer.h"

#include <fftw3.h>

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 2048;
constexpr int kBatchSide = 512;
constexpr int kBatchFiles = 8;
constexpr const char* kBand = "0:0.1";

size_t RowBytes(int width) { return (static_cast<size_t>(width) * 3 + 3) / 4 * 4; }

// Writes an uncompressed 24-bit bitmap of three planes (blue, green, red), row 0 first.
bool WriteBitmap(const std::string& path, int width, int height, const std::vector<std::vector<uint8_t>>& planes) {
  const uint8_t* const rows[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
  return WriteBmpFile(path, TrueColourBitmap(width, height, rows, FirstRow::kBottom));
}

// Reads what WriteBitmap writes (the plain reader of the FFTW pipeline).
bool ReadBitmap(const std::string& path, int side, std::vector<std::vector<uint8_t>>* planes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char header[54];
  bool ok = std::fread(header, 1, sizeof header, file) == sizeof header;
  const size_t row = RowBytes(side);
  std::vector<unsigned char> line(row);
  planes->assign(3, std::vector<uint8_t>(static_cast<size_t>(side) * side));
  for (int y = 0; y < side && ok; ++y) {
    ok = std::fread(line.data(), 1, row, file) == row;
    for (int x = 0; x < side; ++x)
      for (int c = 0; c < 3; ++c) (*planes)[c][static_cast<size_t>(y) * side + x] = line[3 * x + c];
  }
  std::fclose(file);
  return ok;
}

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

// An array of `count` T on 2 MB pages where the kernel has them, as the library's and
// the host's large blocks are.
template <typename T>
class HugePageArray {
 public:
  explicit HugePageArray(size_t count) {
    constexpr size_t kHugePage = size_t{2} << 20;
    const size_t bytes = (count * sizeof(T) + kHugePage - 1) / kHugePage * kHugePage;
    data_ = static_cast<T*>(std::aligned_alloc(kHugePage, bytes));
    if (data_ == nullptr) throw std::bad_alloc();
    madvise(data_, bytes, MADV_HUGEPAGE);
  }
  HugePageArray(const HugePageArray&) = delete;
  HugePageArray& operator=(const HugePageArray&) = delete;
  ~HugePageArray() { std::free(data_); }
  T* get() const { return data_; }

 private:
  T* data_;
};

// The same job written directly against FFTW: per colour plane a real 2-D FFT, the half
// spectrum cleared outside the filter's radius, the inverse, scaling, rounding to the
// nearest byte and saturation, with a plain bitmap reader and writer. Plans are made once
// with FFTW_MEASURE, outside the timing, and so are the arrays, as a user of FFTW keeps
// them: on huge pages, and warm for every plane and run after the first. The inverse works
// on a copy of the spectrum, which c2r destroys.
class FftwPipeline {
 public:
  FftwPipeline()
      : real_(kPlane),
        spectrum_(kSpectrum),
        copy_(kSpectrum),
        restored_(kPlane),
        forward_(fftwf_plan_dft_r2c_2d(kSide, kSide, real_.get(), spectrum_.get(), FFTW_MEASURE | FFTW_DESTROY_INPUT)),
        inverse_(fftwf_plan_dft_c2r_2d(kSide, kSide, copy_.get(), restored_.get(), FFTW_MEASURE | FFTW_DESTROY_INPUT)) {}
  FftwPipeline(const FftwPipeline&) = delete;
  FftwPipeline& operator=(const FftwPipeline&) = delete;
  ~FftwPipeline() {
    fftwf_destroy_plan(forward_);
    fftwf_destroy_plan(inverse_);
  }

  bool Run(const std::string& input, const std::string& output) {
    if (!ReadBitmap(input, kSide, &planes_)) return false;
    for (std::vector<uint8_t>& plane : planes_) LowPass(plane);
    return WriteBitmap(output, kSide, kSide, planes_);
  }

 private:
  static constexpr size_t kPlane = size_t{kSide} * kSide;
  static constexpr long kHalfRow = kSide / 2 + 1;
  static constexpr size_t kSpectrum = size_t{kHalfRow} * kSide;

  void LowPass(std::vector<uint8_t>& plane) {
    float* real = real_.get();
    for (size_t i = 0; i < kPlane; ++i) real[i] = plane[i];
    fftwf_execute(forward_);
    fftwf_complex* spectrum = spectrum_.get();
    const long radius = static_cast<long>(cli::FilterUnits(BenchRequest().band, TRANSFORM_FFT).high - 1) * kSide / 1024;
    for (long y = 0; y < kSide; ++y) {
      const long dy = y <= kSide / 2 ? y : kSide - y;
      for (long x = 0; x < kHalfRow; ++x) {
        if (x * x + dy * dy <= radius * radius) continue;
        spectrum[y * kHalfRow + x][0] = 0.0f;
        spectrum[y * kHalfRow + x][1] = 0.0f;
      }
    }
    std::memcpy(copy_.get(), spectrum, kSpectrum * sizeof(fftwf_complex));
    fftwf_execute(inverse_);
    const float* restored = restored_.get();
    const float scale = 1.0f / static_cast<float>(kPlane);
    for (size_t i = 0; i < kPlane; ++i) {
      const float value = restored[i] * scale;
      plane[i] = value >= 255.0f ? 255 : value <= 0.0f ? 0 : static_cast<uint8_t>(value + 0.5f);
    }
  }

  HugePageArray<float> real_;
  HugePageArray<fftwf_complex> spectrum_;
  HugePageArray<fftwf_complex> copy_;
  HugePageArray<float> restored_;
  fftwf_plan forward_;
  fftwf_plan inverse_;
  std::vector<std::vector<uint8_t>> planes_;
};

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

// One FFTW pipeline for every row, so that all of them time the same plans; FFTW's
// wisdom comes from and goes to VEXLAR_FFTW_WISDOM when it is set, as for the module
// calls' peers, so that a later run times the plans an earlier run measured.
FftwPipeline& Peer() {
  static FftwPipeline* const peer = [] {
    const char* wisdom = std::getenv("VEXLAR_FFTW_WISDOM");
    const bool keep = wisdom != nullptr && *wisdom != '\0';
    if (keep) fftwf_import_wisdom_from_filename(wisdom);
    auto* made = new FftwPipeline;
    if (keep) fftwf_export_wisdom_to_filename(wisdom);
    return made;
  }();
  return *peer;
}

// The host's pipeline (in this process through the library, or the `vexlar run`
// process: start, library loading, the pipeline, exit) side by side with FFTW's.
void PipelineAgainstFftw(benchmark::State& state, bool process) {
  if (!process && !Chain().open) return state.SkipWithError(Chain().error.c_str());
  const std::string input = PictureFile(kSide, 0);
  const std::string ours = Scratch("host-out.bmp"), theirs = Scratch("fftw-out.bmp");
  const fs::path program = fs::path(LibraryHandle::BesideExecutable()).parent_path() / "vexlar";
  const std::string command =
      "'" + program.string() + "' run '" + input + "' -o '" + ours + "' --pass " + kBand + " >/dev/null";
  FftwPipeline& peer = Peer();
  bool failed = false;
  std::string error;
  const Side host{[&] {
    failed |= process ? std::system(command.c_str()) != 0 : !RunHostJob(input, ours, &error);
  }};
  SideBySide(state, host, Side{[&] { failed |= !peer.Run(input, theirs); }});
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
