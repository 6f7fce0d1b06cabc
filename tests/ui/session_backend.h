// What the two session backends (headless_sessions.cpp, win32_sessions.cpp) share with
// the common part of the automation.
#pragma once

#include <string>

#include "ui/dialog_automation.h"

namespace ui_test::backend {

// The next queued session of each kind; false when none is queued.
bool TakeDialogSession(DialogSession& session);
bool TakeFileDialogSession(FileDialogSession& session);
void RecordUnexpectedWindow(const std::string& caption);

// Defined by each backend: readies it for the sessions queued next.
void Prepare();
// Defined by each backend: saves a picture of `window`; false when it has none.
bool SaveScreenshot(HWND window, const std::string& name);

}  // namespace ui_test::backend
