/*
 * Turns a finished job's record into one JSON line, adding what the process itself knows: peak
 * memory, machine name and UTC time. These are read during the call, so it must run in the job's
 * own process, right as the job ends. A failed memory or name query yields 0 or an empty string,
 * and the line is still made.
 */
#include "pipeline/job_report.h"

#include <ctime>
#include <nlohmann/json.hpp>

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace cli {
namespace {

#if defined(_WIN32)
std::string HostName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  // Passed in as the buffer's capacity; on success it holds the name's length without the
  // terminator.
  DWORD size = sizeof name;
  return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}
long long PeakMemoryKib() {
  PROCESS_MEMORY_COUNTERS counters = {};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<long long>(counters.PeakWorkingSetSize / 1024);
}
#else
std::string HostName() {
  char name[256] = {};
  // The last byte stays zero, so a name cut to fit is still terminated.
  return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}
long long PeakMemoryKib() {
  struct rusage usage = {};
  return getrusage(RUSAGE_SELF, &usage) == 0 ? static_cast<long long>(usage.ru_maxrss) : 0;
}
#endif

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts = {};
#if defined(_WIN32)
  gmtime_s(&parts, &now);
#else
  gmtime_r(&now, &parts);
#endif
  // The text takes 20 characters and a terminator.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace

std::string JobReportLine(const JobRecord& record) {
  // The ordered type keeps keys as inserted, so steps appear in recorded order.
  nlohmann::ordered_json steps = nlohmann::ordered_json::object();
  for (const auto& step : record.times.steps()) steps[step.first] = step.second;
  const nlohmann::ordered_json line = {
      {"input", record.input},
      {"output", record.output},
      {"status", record.status},
      {"reason", record.reason},
      {"steps_ms", steps},
      {"elapsed_ms", record.elapsedMs},
      {"peak_memory_kib", PeakMemoryKib()},
      {"host", HostName()},
      {"shard", std::to_string(record.shard.index) + "/" + std::to_string(record.shard.count)},
      {"ended", UtcNow()},
  };
  // Names that are not UTF-8 are written with replacement characters rather than refused.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace cli
