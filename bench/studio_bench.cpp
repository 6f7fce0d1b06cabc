// The studio's update on a 2048 x 2048 colour bitmap: a change of settings sent to a
// running server, the chain run, and the result's pixels fetched as the page fetches
// them; beside it the same job as `vexlar run` does it (the chain and the write, without
// the program's start), and the peak search the studio runs once. Run on one core:
// taskset -c 0 vexlar_host_bench --benchmark_filter=Studio.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/options.h"
#include "pipeline/frequency_chain.h"
#include "pipeline/picture_pipeline.h"
#include "spectrum/peak_finder.h"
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

// The changes a page sends: a notch's radius dragged (hard, no padding), and a band's
// outer ring dragged with each smooth shape (mirror padding to 4096 x 4096). Each is
// sent with one number changed, as a drag sends it.
struct Change {
  const char* name;
  std::vector<std::string> (*words)(int step);
};
const Change kChanges[] = {
    {"notch_hard",
     [](int step) {
       return std::vector<std::string>{"--notch", "0.125,0.0625:0.01" + std::to_string(step % 5)};
     }},
    {"gaussian_pass",
     [](int step) {
       return std::vector<std::string>{"--pass", "0:0.2" + std::to_string(step % 5), "--shape", "gaussian"};
     }},
    {"butterworth_pass",
     [](int step) {
       return std::vector<std::string>{"--pass", "0:0.2" + std::to_string(step % 5), "--shape", "butterworth"};
     }},
    {"gaussian_notch",
     [](int step) {
       return std::vector<std::string>{"--notch", "0.125,0.0625:0.01" + std::to_string(step % 5), "--shape",
                                       "gaussian"};
     }},
};

std::string Body(const std::vector<std::string>& words) {
  std::string body = R"({"settings": [)";
  for (size_t i = 0; i < words.size(); ++i) body += (i == 0 ? "\"" : ", \"") + words[i] + "\"";
  return body + "]}";
}

// One change after another to a running server, each answered and its result fetched;
// the first, which reads the picture and transforms it, is left out of the timing.
void StudioUpdate(benchmark::State& state) {
  const Change& change = kChanges[state.range(0)];
  state.SetLabel(change.name);
  cli::LibrarySession session;
  std::string error;
  if (!session.Open(LibraryHandle::BesideExecutable(), &error)) return state.SkipWithError(error.c_str());
  const std::string result = (fs::temp_directory_path() / "vexlar-studio-bench-result.bmp").string();
  cli::StudioServer server(session, {StudioPicture(), result, "bench", nullptr});
  if (!server.Bind(0, &error)) return state.SkipWithError(error.c_str());
  std::thread serving([&] { server.Serve(); });
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(120, 0);
  const httplib::Headers token = {{"X-Vexlar-Token", "bench"}};
  // The peak search runs once in the background; on one core it would share the time.
  for (;;) {
    const httplib::Result peaks = client.Get("/api/peaks", token);
    if (!peaks || peaks->body.find("\"ready\":true") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  int step = 0;
  const auto update = [&] {
    const httplib::Result answer = client.Post("/api/compute", token, Body(change.words(step++)), "application/json");
    const httplib::Result pixels = client.Get("/api/result", token);
    return answer && answer->status == 200 && pixels && pixels->body.size() == size_t{kSide} * kSide * 4;
  };
  if (!update()) state.SkipWithError("the studio did not answer");
  for (auto _ : state)
    if (!update()) {
      state.SkipWithError("the studio did not answer");
      break;
    }
  server.Stop();
  serving.join();
}

// The same change as `vexlar run` does it: read, chain, write (without the program's start).
void RunSameJob(benchmark::State& state) {
  const Change& change = kChanges[state.range(0)];
  state.SetLabel(change.name);
  cli::LibrarySession session;
  std::string error;
  if (!session.Open(LibraryHandle::BesideExecutable(), &error)) return state.SkipWithError(error.c_str());
  const std::vector<std::string> words = change.words(0);
  std::vector<const char*> argv = {"vexlar", "run", "in.bmp", "-o", "out.bmp"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  cli::Options options;
  if (!cli::ParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &error))
    return state.SkipWithError(error.c_str());
  cli::HostChainSetup chain(options.layerMask, options.kind, options.filtering);
  chain.settings.paddingNotes = false;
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

// The search the studio runs once in the background, as `vexlar peaks` runs it.
void PeakSearch(benchmark::State& state) {
  cli::LibrarySession session;
  std::string error;
  if (!session.Open(LibraryHandle::BesideExecutable(), &error)) return state.SkipWithError(error.c_str());
  cli::GreyPlane grey;
  grey.width = grey.height = kSide;
  grey.samples.resize(size_t{kSide} * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      grey.samples[size_t{kSide} * y + x] = static_cast<float>((x * 2 + y * 3 + ((x + 2 * y) % 8) * 12) & 255);
  std::vector<cli::SpectrumPeak> peaks;
  for (auto _ : state)
    if (!cli::FindPeaks(session, grey, cli::PeakSearch{}, &peaks, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
}

BENCHMARK(StudioUpdate)
    ->Name("Studio/update_2048_colour")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RunSameJob)
    ->Name("Studio/run_same_job_2048_colour")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PeakSearch)->Name("Studio/peak_search_2048")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
