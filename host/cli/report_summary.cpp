/*
 * Sums up a report of job records, one JSON object a line, into counts, failures, the slowest jobs
 * and the total time. Records are reduced to one per input, the latest as a rule, so repeated runs
 * over the same inputs count each input once. The status is 1 when an input still stands as failed
 * or the report cannot be read.
 */
#include "cli/report_summary.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "files/file_bytes.h"

namespace cli {
namespace {

constexpr size_t kSlowestShown = 5;

struct JobLine {
  std::string input;
  std::string status;
  std::string reason;
  std::string host;
  double elapsedMs = 0;
};

bool ReadJobLine(const std::string& text, JobLine* job) {
  // With exceptions turned off, malformed text gives a discarded value, which is no object and so
  // fails the next test.
  const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
  if (!line.is_object()) return false;
  const auto input = line.find("input");
  const auto status = line.find("status");
  if (input == line.end() || !input->is_string() || status == line.end() || !status->is_string()) return false;
  job->input = input->get<std::string>();
  job->status = status->get<std::string>();
  job->reason = line.value("reason", std::string());
  job->host = line.value("host", std::string());
  job->elapsedMs = line.value("elapsed_ms", 0.0);
  return true;
}

// The lines of the report split at newlines; false when the file cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadFileBytes(path, &bytes, &error)) {
    std::fprintf(stderr, "vexlar: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  std::string line;
  for (uint8_t byte : bytes) {
    if (byte != '\n') {
      line += static_cast<char>(byte);
      continue;
    }
    lines->push_back(line);
    line.clear();
  }
  // Keeps a last line that has no newline after it.
  if (!line.empty()) lines->push_back(line);
  return true;
}

}  // namespace

int SummariseReport(const std::string& path) {
  std::vector<std::string> lines;
  if (!ReadLines(path, &lines)) return 1;
  std::map<std::string, JobLine> last;  // by input, in name order
  std::set<std::string> hosts;
  size_t unreadable = 0;
  double totalMs = 0;
  for (const std::string& text : lines) {
    if (text.empty()) continue;
    JobLine job;
    if (!ReadJobLine(text, &job)) {
      ++unreadable;
      continue;
    }
    // Time and hosts are gathered from every readable record, before the reduction to one per
    // input, so a rerun's time adds to the total.
    totalMs += job.elapsedMs;
    if (!job.host.empty()) hosts.insert(job.host);
    // A rerun skips what an earlier run did: that input stays done.
    const auto earlier = last.find(job.input);
    // Done then skipped stays done; failed then skipped becomes skipped, and failed then done
    // becomes done.
    if (job.status == "skipped" && earlier != last.end() && earlier->second.status == "done") continue;
    last[job.input] = job;
  }
  std::map<std::string, int> counts;
  // Pointers into `last`, which is not changed from here on, so they remain valid.
  std::vector<const JobLine*> failed, byTime;
  for (const auto& entry : last) {
    ++counts[entry.second.status];
    if (entry.second.status == "failed") failed.push_back(&entry.second);
    if (entry.second.status == "done") byTime.push_back(&entry.second);
  }
  // A status that never occurred reads as 0 from the map; one other than these three counts among
  // the inputs only.
  std::printf("%s: %zu inputs on %zu host%s: %d done, %d skipped, %d failed\n", path.c_str(), last.size(),
              hosts.size(), hosts.size() == 1 ? "" : "s", counts["done"], counts["skipped"], counts["failed"]);
  if (unreadable > 0) std::printf("%zu line%s not a job's record\n", unreadable, unreadable == 1 ? " is" : "s are");
  if (!failed.empty()) std::printf("failed:\n");
  for (const JobLine* job : failed) std::printf("  %s: %s\n", job->input.c_str(), job->reason.c_str());
  std::sort(byTime.begin(), byTime.end(), [](const JobLine* a, const JobLine* b) { return a->elapsedMs > b->elapsedMs; });
  if (byTime.size() > kSlowestShown) byTime.resize(kSlowestShown);
  if (!byTime.empty()) std::printf("slowest:\n");
  for (const JobLine* job : byTime)
    std::printf("  %10.1f ms  %s%s%s\n", job->elapsedMs, job->input.c_str(), job->host.empty() ? "" : " on ",
                job->host.c_str());
  std::printf("total: %.1f s of job time in %zu lines\n", totalMs / 1000.0, lines.size());
  return failed.empty() ? 0 : 1;
}

}  // namespace cli
