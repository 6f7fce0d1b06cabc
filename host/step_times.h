// How long each step of a pipeline took, for the demo's report and `run -v`.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace cli {

class StepTimes {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts timing the step `name`.
  void Start(const char* name) {
    current_ = name;
    started_ = Clock::now();
  }
  // Ends the step begun by Start().
  void Stop() {
    steps_.emplace_back(current_, std::chrono::duration<double, std::milli>(Clock::now() - started_).count());
  }
  // The step begun last, for messages about a failure within it.
  const char* current() const { return current_; }
  // "load 2.1 ms, forward 5.3 ms, ..."
  std::string Describe() const;

 private:
  const char* current_ = "start";
  Clock::time_point started_ = Clock::now();
  std::vector<std::pair<std::string, double>> steps_;
};

}  // namespace cli
