/*
 * Picks a process's share of a batch and tells which jobs already have their output files. The
 * processes do not talk to each other: their shards fit together only if each sees the same inputs
 * with the same sizes.
 */
#include "pipeline/batch_selection.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "files/output_collisions.h"

namespace cli {
namespace {

uint64_t SizeOf(const std::string& path) {
  // With an error code the call does not throw; an unreadable size counts as 0.
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<uint64_t>(size);
}

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

std::vector<int> ShardOfEachInput(const std::vector<uint64_t>& sizes, int count) {
  // Every input weighs at least one byte, so that empty files spread too.
  long double total = 0;
  for (uint64_t size : sizes) total += static_cast<long double>(size) + 1;
  std::vector<int> shards;
  long double before = 0;
  for (uint64_t size : sizes) {
    const long double weight = static_cast<long double>(size) + 1;
    const long double middle = before + weight / 2;
    // Sizes 9, 9 and 19 weigh 10, 10 and 20. For two shards the middles 5, 15 and 30 of 40 give
    // parts 0, 0 and 1, so shards 1, 1 and 2.
    const int part = static_cast<int>(middle * count / total);
    shards.push_back(std::min(part, count - 1) + 1);
    before += weight;
  }
  return shards;
}

std::vector<PictureJob> JobsOfShard(std::vector<PictureJob> jobs, const Shard& shard) {
  if (shard.count == 1) return jobs;
  // Sorting makes the cut independent of the order in which the jobs were listed.
  std::stable_sort(jobs.begin(), jobs.end(),
                   [](const PictureJob& a, const PictureJob& b) { return a.input < b.input; });
  std::vector<uint64_t> sizes;
  for (const PictureJob& job : jobs) sizes.push_back(SizeOf(job.input));
  const std::vector<int> shards = ShardOfEachInput(sizes, shard.count);
  std::vector<PictureJob> kept;
  for (size_t i = 0; i < jobs.size(); ++i)
    if (shards[i] == shard.index) kept.push_back(std::move(jobs[i]));
  return kept;
}

bool JobIsDone(const PictureJob& job) {
  if (!Exists(job.output)) return false;
  for (const std::string* file : {&job.spectra.transformed, &job.spectra.filtered, &job.spectra.gain, &job.spectra.data}) {
    // A grey spectrum of several layers is written as FILE-layerN beside the named file.
    if (!file->empty() && !Exists(*file) && !Exists(SpectrumLayerPath(*file, 0))) return false;
  }
  return true;
}

}  // namespace cli
