// Which jobs of a batch this process runs: one shard of N, and without the jobs whose
// results are already there. A batch split over a cluster runs the same command line in
// every job, each with its own shard; rerun, it does only what is left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/picture_pipeline.h"

namespace cli {

// The K-th of N shards (1 <= K <= N).
struct Shard {
  int index = 1;
  int count = 1;
};

// The shard (1 ... count) of each of a sorted list of inputs with these sizes in bytes: the
// list cut into `count` contiguous parts of about equal total size. An input belongs to
// the part that holds the middle of its bytes, so every input lies in exactly one part.
std::vector<int> ShardOfEachInput(const std::vector<uint64_t>& sizes, int count);

// Keeps the jobs of `shard`: the jobs ordered by input name, cut by their inputs' sizes.
std::vector<PictureJob> JobsOfShard(std::vector<PictureJob> jobs, const Shard& shard);

// True when every file the job writes is there already. Results are put in place only
// when complete, so a result that exists is a whole one.
bool JobIsDone(const PictureJob& job);

}  // namespace cli
