/*
 * Runs both calls once per iteration, keeps each side's minimum, and hands the library only our
 * time, so an automatically chosen iteration count follows our speed, not the peer's.
 */
#include "side_by_side.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

double Seconds(const std::function<void()>& call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void SideBySide(benchmark::State& state, const Side& ours, const Side& peer) {
  // Starting at infinity lets the first measured time win either minimum.
  double bestOurs = std::numeric_limits<double>::infinity(), bestPeer = bestOurs;
  bool peerFirst = false;
  for (auto _ : state) {
    double ourSeconds = 0;
    for (int turn = 0; turn < 2; ++turn) {
      // With peerFirst false, turn 0 compares true with false, so ours runs first and the peer on
      // turn 1; with peerFirst true the order swaps.
      if ((turn == 0) == peerFirst) {
        bestPeer = std::min(bestPeer, Seconds(peer.call));
        peer.cleanup();
      } else {
        ourSeconds = Seconds(ours.call);
        ours.cleanup();
      }
    }
    bestOurs = std::min(bestOurs, ourSeconds);
    state.SetIterationTime(ourSeconds);
    peerFirst = !peerFirst;
  }
  state.counters["ours_ms"] = 1e3 * bestOurs;
  state.counters["peer_ms"] = 1e3 * bestPeer;
  state.counters["ratio"] = bestOurs / bestPeer;
}

void RegisterSideBySide(const std::string& name, const std::function<void(benchmark::State&)>& run) {
  benchmark::internal::Benchmark* b =
      benchmark::RegisterBenchmark(name.c_str(), run)->UseManualTime()->Unit(benchmark::kMillisecond);
  // Text that atoi reads as 0, or a negative count, leaves the choice to the library.
  if (const char* runs = std::getenv("VEXLAR_BENCH_RUNS"); runs != nullptr && std::atoi(runs) > 0)
    b->Iterations(std::atoi(runs));
}
