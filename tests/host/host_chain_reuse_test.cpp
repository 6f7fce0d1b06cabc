// The chain run again on one picture: a kept forward transform gives the very result of a
// fresh one for every filter after it, is not reused across a change of transform or
// padding, and a chain asked to stop ends before its next step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "library/library_loader.h"
#include "pipeline/frequency_chain.h"
#include "support/record_builders.h"

namespace host_test {
namespace {

constexpr int16_t kWidth = 60, kHeight = 44;

class HostChainReuse : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.Open(LibraryHandle::BesideExecutable(), &error_)) << error_;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> level(0.0f, 255.0f);
    samples_.resize(size_t{kWidth} * kHeight);
    for (float& sample : samples_) sample = level(random);
  }

  struct Run {
    bool done = false;
    std::vector<float> result;
    std::vector<std::string> steps;
  };

  // The chain on the picture with "--pass 0:UPPER --shape SHAPE" (mirror padding for the
  // smooth shapes), `cache` and `stop` in its settings.
  Run Chain(double upper, cli::EdgeKind shape, cli::ForwardCache* cache, std::function<bool()> stop = nullptr) {
    cli::FilterRequest request;
    request.hasBand = true;
    request.band.fractions.lower = 0.0;
    request.band.fractions.upper = upper;
    request.shape.kind = shape;
    cli::HostChainSetup chain(1, TRANSFORM_FFT, request);
    chain.settings.forwardCache = cache;
    chain.settings.stopAsked = std::move(stop);
    HostLattice lattice(kWidth, kHeight, 1);
    lattice.SetLayer(0, ELEM_F32, samples_);
    cli::OwnedSet result;
    cli::StepTimes times;
    Run run;
    run.done = cli::RunFrequencyChain(session_, &lattice.set, chain.settings, {}, "picture", &result, &times, &error_);
    for (const auto& step : times.steps()) run.steps.push_back(step.first);
    if (!run.done) return run;
    LatticeRecord record;
    std::memcpy(&record, result.FirstRecord(), sizeof record);
    const auto* values = static_cast<const float*>(record.layers[0]);
    run.result.assign(values, values + samples_.size());
    return run;
  }

  static bool Ran(const Run& run, const std::string& step) {
    return std::find(run.steps.begin(), run.steps.end(), step) != run.steps.end();
  }

  cli::LibrarySession session_;
  std::string error_;
  std::vector<float> samples_;
};

TEST_F(HostChainReuse, AKeptForwardTransformGivesAFreshOnesResult) {
  cli::ForwardCache cache;
  struct Case {
    double upper;
    cli::EdgeKind shape;
    bool reused;  // the padded grid and its mode as the run before
  } cases[] = {
      {0.2, cli::EdgeKind::Gaussian, false},  // the first run keeps its transform
      {0.3, cli::EdgeKind::Gaussian, true},   // another band on the same mirrored grid
      {0.25, cli::EdgeKind::Butterworth, true},
      {0.2, cli::EdgeKind::Hard, false},  // the hard edge pads with the transform's zeros
      {0.1, cli::EdgeKind::Hard, true},
      {0.2, cli::EdgeKind::Gaussian, false},
  };
  for (const Case& c : cases) {
    const Run fresh = Chain(c.upper, c.shape, nullptr);
    const Run kept = Chain(c.upper, c.shape, &cache);
    ASSERT_TRUE(fresh.done && kept.done) << error_;
    EXPECT_EQ(kept.result, fresh.result) << c.upper;
    EXPECT_EQ(Ran(kept, "forward"), !c.reused) << c.upper;
    EXPECT_TRUE(Ran(fresh, "forward"));
  }
}

TEST_F(HostChainReuse, AChainAskedToStopEndsBeforeItsNextStep) {
  const Run whole = Chain(0.2, cli::EdgeKind::Gaussian, nullptr);
  ASSERT_TRUE(whole.done) << error_;
  size_t before = 0;
  for (int asked = 1;; ++asked) {
    int asks = 0;
    const Run stopped = Chain(0.2, cli::EdgeKind::Gaussian, nullptr, [&] { return ++asks == asked; });
    if (stopped.done) {
      EXPECT_EQ(stopped.result, whole.result);
      break;
    }
    EXPECT_NE(error_.find(cli::kStoppedMessage), std::string::npos) << error_;
    // What ran is the start of the whole run, and each later stop runs no fewer steps.
    ASSERT_LE(stopped.steps.size(), whole.steps.size());
    EXPECT_TRUE(std::equal(stopped.steps.begin(), stopped.steps.end(), whole.steps.begin()));
    EXPECT_GE(stopped.steps.size(), before);
    EXPECT_FALSE(Ran(stopped, "inverse"));
    before = stopped.steps.size();
    ASSERT_LT(asked, 20) << "the chain asks at every step, not without end";
  }
  EXPECT_GE(before, 3u) << "the last stop comes after the pad, the forward transform and the gain";
}

}  // namespace
}  // namespace host_test
