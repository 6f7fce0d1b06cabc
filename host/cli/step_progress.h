// A line on the terminal that follows one long job step by step: after about two seconds
// it names the steps done so far and the time elapsed, and keeps the line up to date
// until the job ends. Nothing is shown when standard error is no terminal.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "pipeline/step_times.h"

namespace cli {

class StepProgress {
 public:
  // Follows the steps `times` records for the job on `input`; shows nothing unless `shown`.
  StepProgress(const std::string& input, StepTimes* times, bool shown);
  // Ends the line: kept with the whole time when the job succeeded and the line was shown,
  // cleared when it failed, so that the failure's message stands alone.
  void Finish(bool ok);
  ~StepProgress();
  StepProgress(const StepProgress&) = delete;
  StepProgress& operator=(const StepProgress&) = delete;

  // Whether standard error is a terminal.
  static bool ErrorsGoToTerminal();

 private:
  void Tick();
  void Draw(const char* ending);  // with mutex_ held

  using Clock = std::chrono::steady_clock;
  std::string name_;
  StepTimes* times_;
  Clock::time_point start_ = Clock::now();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string done_;  // "load, forward"
  size_t drawn_ = 0;  // characters of the line on the terminal
  bool finished_ = false;
  std::thread ticker_;
};

}  // namespace cli
