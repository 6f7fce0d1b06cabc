// The queue of sessions, shared by both backends.
#include <deque>
#include <utility>

#include "ui/session_backend.h"

namespace ui_test {
namespace {

// Holds sessions until a dialog comes up: they are added at the back and taken from the front, so
// those of one kind are handed out in the order they were queued. Ordinary dialogs and file
// dialogs wait in separate queues, and the captions of unexpected windows gather in a list of
// their own.
struct Queues {
  std::deque<DialogSession> dialogs;
  std::deque<FileDialogSession> fileDialogs;
  std::vector<std::string> unexpectedWindows;
};

Queues& State() {
  static Queues queues;
  return queues;
}

template <typename Session>
bool TakeFront(std::deque<Session>& queue, Session& session) {
  if (queue.empty()) return false;
  // The session leaves the queue before the caller gets it, so PendingSessions counts only those
  // still waiting.
  session = std::move(queue.front());
  queue.pop_front();
  return true;
}

}  // namespace

void QueueDialogSession(DialogSession session) {
  backend::Prepare();
  State().dialogs.push_back(std::move(session));
}

void QueueFileDialogSession(FileDialogSession session) {
  backend::Prepare();
  State().fileDialogs.push_back(std::move(session));
}

size_t PendingSessions() { return State().dialogs.size() + State().fileDialogs.size(); }

// Recorded captions stay; TakeUnexpectedWindows is what empties that list.
void ClearSessions() {
  backend::Prepare();
  State().dialogs.clear();
  State().fileDialogs.clear();
}

std::vector<std::string> TakeUnexpectedWindows() { return std::exchange(State().unexpectedWindows, {}); }

namespace backend {

bool TakeDialogSession(DialogSession& session) { return TakeFront(State().dialogs, session); }
bool TakeFileDialogSession(FileDialogSession& session) { return TakeFront(State().fileDialogs, session); }
void RecordUnexpectedWindow(const std::string& caption) { State().unexpectedWindows.push_back(caption); }

}  // namespace backend
}  // namespace ui_test
