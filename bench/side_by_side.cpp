/*
 * Times two jobs against each other by running both in every benchmark iteration and swapping
 * which goes first, so that neither always gains from running second. Each call goes through
 * Seconds, which brackets it with a clock and page fault counts, while its cleanup runs untimed.
 * Times are reported as the fastest run, faults as the mean per run.
 */
#include "side_by_side.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>

#include <sys/resource.h>

namespace {

// This process's page faults and those of the children it has waited for, so that a
// side that runs a program counts the program's.
long PageFaults() {
  long faults = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    faults += usage.ru_minflt + usage.ru_majflt;
  }
  return faults;
}

// The call's seconds; its page faults are added to `faults`.
double Seconds(const std::function<void()>& call, long* faults) {
  const long before = PageFaults();
  const auto start = std::chrono::steady_clock::now();
  call();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  *faults += PageFaults() - before;
  return seconds;
}

}  // namespace

void SideBySide(benchmark::State& state, const Side& ours, const Side& peer) {
  double bestOurs = std::numeric_limits<double>::infinity(), bestPeer = bestOurs;
  long faultsOurs = 0, faultsPeer = 0, runs = 0;
  bool peerFirst = false;
  for (auto _ : state) {
    double ourSeconds = 0;
    for (int turn = 0; turn < 2; ++turn) {
      // With peerFirst false, turn 0 runs ours and turn 1 the peer; with it true, the order
      // reverses.
      if ((turn == 0) == peerFirst) {
        bestPeer = std::min(bestPeer, Seconds(peer.call, &faultsPeer));
        peer.cleanup();
      } else {
        ourSeconds = Seconds(ours.call, &faultsOurs);
        ours.cleanup();
      }
    }
    bestOurs = std::min(bestOurs, ourSeconds);
    // Only our time goes to the library, which UseManualTime makes the row's time; the peer
    // appears in the counters alone.
    state.SetIterationTime(ourSeconds);
    peerFirst = !peerFirst;
    ++runs;
  }
  state.counters["ours_ms"] = 1e3 * bestOurs;
  state.counters["peer_ms"] = 1e3 * bestPeer;
  state.counters["ratio"] = bestOurs / bestPeer;
  state.counters["ours_faults"] = static_cast<double>(faultsOurs) / static_cast<double>(std::max(runs, 1L));
  state.counters["peer_faults"] = static_cast<double>(faultsPeer) / static_cast<double>(std::max(runs, 1L));
}

void RegisterSideBySide(const std::string& name, const std::function<void(benchmark::State&)>& run) {
  benchmark::internal::Benchmark* b =
      benchmark::RegisterBenchmark(name.c_str(), run)->UseManualTime()->Unit(benchmark::kMillisecond);
  // Zero or text without leading digits makes atoi return 0, which leaves the iteration count to
  // the library, as an unset variable does.
  if (const char* runs = std::getenv("VEXLAR_BENCH_RUNS"); runs != nullptr && std::atoi(runs) > 0)
    b->Iterations(std::atoi(runs));
}
