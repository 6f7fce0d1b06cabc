// GoogleTest on Windows keeps its thread-local values with the help of one thread per
// test thread, which waits for that thread's end to free them. The main thread's one is
// started by the first result a test reports, and a test that reports at once and exits
// would often end the process while that thread is still starting. Ending a thread in
// that state makes wine crash now and then, after every test has passed. So the test
// program starts that thread before the first test and goes on only once it runs: the
// thread-attach callback below sees each new thread enter the program's own code.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

HANDLE threadStarted = nullptr;

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_ATTACH && threadStarted != nullptr) SetEvent(threadStarted);
}

class ThreadStartEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    threadStarted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (threadStarted == nullptr) return;
    { SCOPED_TRACE("starts GoogleTest's thread-local watcher"); }
    // The watcher is the only thread started here; the wait is bounded in case a later
    // GoogleTest starts none.
    WaitForSingleObject(threadStarted, 10000);
    HANDLE started = threadStarted;
    threadStarted = nullptr;
    CloseHandle(started);
  }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ThreadStartEnvironment);

}  // namespace

// The loader calls the callbacks listed between the C runtime's .CRT$XLA and .CRT$XLZ
// in every thread that starts, before the thread's own function.
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK vexlarThreadStartCallback =
    OnThreadEvent;
