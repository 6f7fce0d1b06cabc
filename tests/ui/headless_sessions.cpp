// The session backend of the headless build. The library calls RunHeadlessDialogSession
// for each dialog and RunFileDialog for each file dialog; this file's definitions take
// the place of the library's own (which end every dialog unchanged). The file dialog is
// played by the test: names are resolved against the current folder, a save dialog
// appends its default extension, an open dialog that requires an existing file refuses
// a missing one and a save dialog that asks before overwriting stays open on an existing
// one (the question goes unanswered), as the system's dialogs do.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "ui/file_dialog.h"
#include "ui/headless_session.h"
#include "ui/session_backend.h"

namespace ui_test {
namespace {

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Absolute(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char folder[4096];
  return std::string(getcwd(folder, sizeof folder) != nullptr ? folder : ".") + "/" + name;
}

bool HasExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  return path.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

class HeadlessFileDialogDriver : public FileDialogDriver {
 public:
  explicit HeadlessFileDialogDriver(FileDialogRequest& request) : request_(request) {}

  bool chosen() const { return chosen_; }

  std::vector<std::string> FilterNames() const override {
    std::vector<std::string> names;
    for (const char* entry = request_.filter; entry != nullptr && *entry != '\0';) {
      names.emplace_back(entry);
      entry += std::strlen(entry) + 1;                              // the description
      if (*entry != '\0') entry += std::strlen(entry) + 1;          // its pattern
    }
    return names;
  }

  bool ReadOnlyBoxShown() const override { return (request_.flags & OFN_HIDEREADONLY) == 0; }

  bool Accept(const std::string& name) override {
    if (ended_ || name.empty()) return false;
    std::string path = Absolute(name);
    if (!request_.open && request_.defaultExt != nullptr && !HasExtension(path)) path += std::string(".") + request_.defaultExt;
    if (request_.open && (request_.flags & OFN_FILEMUSTEXIST) != 0 && !FileExists(path)) return false;
    if (!request_.open && (request_.flags & OFN_OVERWRITEPROMPT) != 0 && FileExists(path)) return false;
    ended_ = true;
    // A path that does not fit the caller's buffer ends the dialog without a file.
    if (path.size() + 1 > request_.pathSize) return true;
    std::memcpy(request_.path, path.c_str(), path.size() + 1);
    chosen_ = true;
    return true;
  }

  void Cancel() override { ended_ = true; }

  bool Screenshot(const std::string&) const override { return false; }

 private:
  FileDialogRequest& request_;
  bool ended_ = false;
  bool chosen_ = false;
};

}  // namespace

namespace backend {

void Prepare() {}

bool SaveScreenshot(HWND, const std::string&) { return false; }

}  // namespace backend
}  // namespace ui_test

void RunHeadlessDialogSession(HWND dialog) {
  ui_test::DialogSession session;
  if (!ui_test::backend::TakeDialogSession(session)) return;
  ui_test::DialogDriver driver(dialog);
  session(driver);
}

bool RunFileDialog(FileDialogRequest& request) {
  ui_test::FileDialogSession session;
  if (!ui_test::backend::TakeFileDialogSession(session)) return false;
  ui_test::HeadlessFileDialogDriver driver(request);
  session(driver);
  return driver.chosen();
}
