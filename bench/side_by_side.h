// Our call and the peer's, timed alternately in every iteration (which one goes first
// alternates too), so that both see the same load on a noisy machine. The counters are
// the fastest run of each side ("ours_ms", "peer_ms") and their quotient ("ratio");
// the reported time is ours, and each side's page faults per call, the mean over the runs
// ("ours_faults", "peer_faults"; a side that runs a program counts the program's). Work
// outside the call (releasing its outputs) is untimed.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

struct Side {
  std::function<void()> call;
  std::function<void()> cleanup = [] {};
};

void SideBySide(benchmark::State& state, const Side& ours, const Side& peer);

// Registers a side-by-side benchmark; VEXLAR_BENCH_RUNS, when set, fixes the number of
// iterations (the table harness), else Google Benchmark chooses.
void RegisterSideBySide(const std::string& name, const std::function<void(benchmark::State&)>& run);
