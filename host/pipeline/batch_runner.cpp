/*
 * Spreads numbered work items over threads and counts the failures. Workers draw indexes from one
 * atomic counter, so a slow item holds up only its own thread, and report to a shared Progress,
 * whose mutex keeps counts and printed lines whole.
 */
#include "pipeline/batch_runner.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#if defined(_WIN32)
#include <io.h>
#define VX_ISATTY _isatty
#define VX_FILENO _fileno
#else
#include <unistd.h>
#define VX_ISATTY isatty
#define VX_FILENO fileno
#endif

namespace cli {
namespace {

class Progress {
 public:
  Progress(size_t total, bool shown) : total_(total), shown_(shown) {}

  void Finished(bool ok, const std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    if (!ok) {
      ++failed_;
      Clear();
      std::fprintf(stderr, "vexlar: %s\n", error.c_str());
    }
    if (shown_) {
      std::fprintf(stderr, "\rvexlar: %lu of %lu files done, %lu failed", static_cast<unsigned long>(done_),
                   static_cast<unsigned long>(total_), static_cast<unsigned long>(failed_));
      std::fflush(stderr);
    }
  }

  void End() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shown_) std::fputc('\n', stderr);
  }

  // Takes no lock, so call it only after the workers have been joined.
  int failed() const { return static_cast<int>(failed_); }

 private:
  void Clear() {
    if (shown_) std::fprintf(stderr, "\r%60s\r", "");
  }

  std::mutex mutex_;
  size_t total_;
  bool shown_;
  size_t done_ = 0;
  size_t failed_ = 0;
};


}  // namespace

int RunBatch(size_t count, int jobs, const std::function<bool(size_t, std::string*)>& work) {
  Progress progress(count, count > 1 && ErrorsGoToTerminal());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // The increment hands each index to one worker; a worker stops at its first index past the
    // end.
    for (size_t i = next++; i < count; i = next++) {
      std::string error;
      const bool ok = work(i, &error);
      progress.Finished(ok, error);
    }
  };
  // Eight jobs for three files give three threads; zero or negative jobs give one.
  const size_t threads = std::min(count, static_cast<size_t>(std::max(jobs, 1)));
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread is a worker too.
  for (size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& thread : pool) thread.join();
  progress.End();
  return progress.failed();
}

bool ErrorsGoToTerminal() { return VX_ISATTY(VX_FILENO(stderr)) != 0; }

}  // namespace cli
