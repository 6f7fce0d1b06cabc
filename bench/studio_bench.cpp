// The studio's update on a 2048 x 2048 colour bitmap: a change of settings sent to a
// running server, the chain run, and the result's pixels fetched as the page fetches
// them; beside it the same job as `vexlar run` does it (the chain and the write, without
// the program's start). Run on one core: taskset -c 0 vexlar_host_bench
// --benchmark_filter=Studio.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/options.h"
#include "pipeline/frequency_chain.h"
#include "pipeline/picture_pipeline.h"
#include "studio/studio_server.h"
#include "support/bmp_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 2048;

// A colour picture with a diagonal pattern, for the notch to take away.
std::string StudioPicture() {
  static const std::string path = [] {
    const std::string file = (fs::temp_directory_path() / "vexlar-studio-bench.bmp").string();
    std::vector<std::vector<uint8_t>> planes(3, std::vector<uint8_t>(size_t{kSide} * kSide));
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        for (int c = 0; c < 3; ++c)
          planes[c][size_t{kSide} * y + x] = static_cast<uint8_t>((x * (c + 1) + y * 3 + ((x + 2 * y) % 8) * 12) & 255);
    const uint8_t* const rows[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
    WriteBmpFile(file, TrueColourBitmap(kSide, kSide, rows, FirstRow::kBottom));
    return file;
  }();
  return path;
}

// A notch as a click on the spectrum makes it (hard, no padding: the grid is the picture).
const char* const kSettings[] = {"--notch", "0.125,0.0625:0.01"};

void StudioUpdate(benchmark::State& state) {
  cli::LibrarySession session;
  std::string error;
  if (!session.Open(LibraryHandle::BesideExecutable(), &error)) return state.SkipWithError(error.c_str());
  const std::string result = (fs::temp_directory_path() / "vexlar-studio-bench-result.bmp").string();
  cli::StudioServer server(session, {StudioPicture(), result, "bench", nullptr});
  if (!server.Bind(0, &error)) return state.SkipWithError(error.c_str());
  std::thread serving([&] { server.Serve(); });
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(60, 0);
  const httplib::Headers token = {{"X-Vexlar-Token", "bench"}};
  int radius = 0;
  for (auto _ : state) {
    // Each change another radius, as a drag of the notch's ring sends.
    const std::string body =
        std::string(R"({"settings": ["--notch", "0.125,0.0625:0.0)") + std::to_string(10 + radius++ % 5) + R"("]})";
    const httplib::Result answer = client.Post("/api/compute", token, body, "application/json");
    const httplib::Result pixels = client.Get("/api/result", token);
    if (!answer || answer->status != 200 || !pixels || pixels->body.size() != size_t{kSide} * kSide * 4) {
      state.SkipWithError("the studio did not answer");
      break;
    }
  }
  server.Stop();
  serving.join();
}

void RunSameJob(benchmark::State& state) {
  cli::LibrarySession session;
  std::string error;
  if (!session.Open(LibraryHandle::BesideExecutable(), &error)) return state.SkipWithError(error.c_str());
  cli::Options options;
  std::vector<const char*> argv = {"vexlar", "run", "in.bmp", "-o", "out.bmp"};
  argv.insert(argv.end(), std::begin(kSettings), std::end(kSettings));
  if (!cli::ParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &error))
    return state.SkipWithError(error.c_str());
  cli::HostChainSetup chain(options.layerMask, options.kind, options.filtering);
  cli::PictureJob job;
  job.input = StudioPicture();
  job.output = (fs::temp_directory_path() / "vexlar-studio-bench-run.bmp").string();
  for (auto _ : state) {
    cli::StepTimes times;
    if (!cli::RunPicturePipeline(session, job, chain.settings, &times, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
}

BENCHMARK(StudioUpdate)->Name("Studio/update_2048_colour")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RunSameJob)->Name("Studio/run_same_job_2048_colour")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
