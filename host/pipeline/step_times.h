// How long each step of a pipeline took, for the demo's report and `run -v`.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cli {

class StepTimes {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts timing the next step.
  void Start() { started_ = Clock::now(); }
  // Ends the step begun by Start() under `name`.
  void Stop(const std::string& name) {
    steps_.emplace_back(name, std::chrono::duration<double, std::milli>(Clock::now() - started_).count());
    if (listener_) listener_(name);
  }
  // Has `listener` called with each step's name as the step ends, e.g. to show progress.
  void OnStop(std::function<void(const std::string&)> listener) { listener_ = std::move(listener); }
  // Where a run stopped, for a message about a failure: "after the load step", or
  // "in the first step".
  std::string Reached() const {
    return steps_.empty() ? "in the first step" : "after the " + steps_.back().first + " step";
  }
  // "load 2.1 ms, forward 5.3 ms, ..."
  std::string Describe() const;
  // Each step's name and milliseconds, in order.
  const std::vector<std::pair<std::string, double>>& steps() const { return steps_; }
  // Seconds of the steps so far.
  double Elapsed() const {
    double milliseconds = 0.0;
    for (const auto& step : steps_) milliseconds += step.second;
    return milliseconds / 1000.0;
  }
  // What the steps after the chain (saving) are expected to take, for the notes that
  // estimate a whole job's time.
  void ExpectLater(double seconds) { later_ = seconds; }
  double expectedLater() const { return later_; }

 private:
  Clock::time_point started_ = Clock::now();
  std::vector<std::pair<std::string, double>> steps_;
  std::function<void(const std::string&)> listener_;
  double later_ = 0.0;
};

}  // namespace cli
