// `vexlar report FILE.jsonl`: what a batch's report says, for a person. Each input counts
// once, with its last line (a rerun's line replaces an earlier failure; a skip leaves an
// input that was done, done).
#pragma once

#include <string>

namespace cli {

// Prints the summary: jobs done, skipped and failed (with their reasons), the slowest
// jobs and the total time. Returns 0 when no input's last job failed, 1 otherwise or
// when the report cannot be read.
int SummariseReport(const std::string& path);

}  // namespace cli
