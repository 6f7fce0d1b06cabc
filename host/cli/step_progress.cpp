/*
 * Keeps one terminal line current from a ticker thread while finished steps arrive through a
 * StepTimes callback. Both sides share done_, drawn_ and finished_ under mutex_. Finish stops the
 * thread and then detaches the callback, so the StepTimes object has to outlive this one.
 */
#include "cli/step_progress.h"

#include <cstdio>
#include <filesystem>

#include "files/file_identity.h"
#include "pipeline/batch_runner.h"

namespace cli {
namespace {

// A job shorter than this shows no line at all.
constexpr std::chrono::milliseconds kQuietStart(2000);
constexpr std::chrono::milliseconds kRefresh(250);

}  // namespace

bool StepProgress::ErrorsGoToTerminal() { return cli::ErrorsGoToTerminal(); }

StepProgress::StepProgress(const std::string& input, StepTimes* times, bool shown)
    : name_(input == kStandardStream ? "standard input" : std::filesystem::path(input).filename().string()),
      times_(times) {
  if (!shown) return;
  times->OnStop([this](const std::string& step) {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ += (done_.empty() ? "" : ", ") + step;
  });
  ticker_ = std::thread([this] { Tick(); });
}

StepProgress::~StepProgress() { Finish(false); }

void StepProgress::Tick() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!finished_) {
    // The wait releases the mutex, so steps can be recorded between redraws; waking early merely
    // redraws sooner.
    wake_.wait_for(lock, kRefresh);
    if (!finished_ && Clock::now() - start_ >= kQuietStart) Draw("");
  }
}

void StepProgress::Draw(const char* ending) {
  const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%.1f s", seconds);
  const std::string line = "vexlar: " + name_ + ": " + (done_.empty() ? "" : done_ + " done; ") + elapsed;
  // Spaces over what is left of a longer line before.
  const size_t blank = drawn_ > line.size() ? drawn_ - line.size() : 0;
  // The padding wipes leftovers: 40 characters drawn over 46 are followed by 6 spaces.
  std::fprintf(stderr, "\r%s%*s%s", line.c_str(), static_cast<int>(blank), "", ending);
  std::fflush(stderr);
  drawn_ = line.size();
}

void StepProgress::Finish(bool ok) {
  // Without a running thread the line was not shown or has already ended, which lets the
  // destructor call this after an explicit Finish.
  if (!ticker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    if (drawn_ > 0 && ok) {
      Draw("\n");
    } else if (drawn_ > 0) {
      std::fprintf(stderr, "\r%*s\r", static_cast<int>(drawn_), "");
      std::fflush(stderr);
    }
  }
  wake_.notify_all();
  ticker_.join();
  times_->OnStop(nullptr);
}

}  // namespace cli
