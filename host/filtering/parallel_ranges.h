// Independent pieces of one large job (lines of a spectrum, rows of a padded grid) shared
// out over a few threads; small jobs stay on the calling thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace cli {

// The cores this process may run on: a process pinned to one core (taskset, a batch
// scheduler's share) gains nothing from more threads, only their switching.
inline unsigned UsableCores() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
}

// Calls work(first, end) on ranges that together cover 0 ... count - 1, in parallel when
// the job touches at least a million elements (`elements` in all).
template <typename Work>
void ForEachRange(int64_t count, int64_t elements, Work work) {
  constexpr int64_t kThreadedElements = int64_t{1} << 20;
  constexpr unsigned kLargestThreads = 8;
  const auto threads = static_cast<int64_t>(std::clamp<unsigned>(UsableCores(), 1, kLargestThreads));
  const int64_t parts = elements >= kThreadedElements ? std::max<int64_t>(1, std::min(threads, count)) : 1;
  std::vector<std::thread> workers;
  for (int64_t part = 1; part < parts; ++part)
    workers.emplace_back(work, count * part / parts, count * (part + 1) / parts);
  work(int64_t{0}, count / parts);
  for (std::thread& worker : workers) worker.join();
}

}  // namespace cli
