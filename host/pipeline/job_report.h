// The batch report: one JSON object per job and line (JSON Lines), appended as each job
// ends, so that the shards of a batch on many machines can share one file:
//   {"input": ..., "output": ..., "status": "done" | "failed" | "skipped",
//    "reason": ..., "steps_ms": {"load": ..., ...}, "elapsed_ms": ...,
//    "peak_memory_kib": ..., "host": ..., "shard": "K/N", "ended": "2026-...Z"}
// `reason` is the failure's message ("" when done, "result exists" when skipped);
// `peak_memory_kib` is the peak resident memory of the process up to the job's end.
#pragma once

#include <string>

#include "pipeline/batch_selection.h"
#include "pipeline/step_times.h"

namespace cli {

struct JobRecord {
  std::string input;
  std::string output;
  std::string status;
  std::string reason;
  StepTimes times;
  double elapsedMs = 0;
  Shard shard;
};

// The record as one line of JSON (no newline).
std::string JobReportLine(const JobRecord& record);

}  // namespace cli
