// The setup of the BMP loader and saver: the system's open and save dialogs, whose
// chosen path becomes the module's setup block.
#include <cstring>

#include "frame/setup_blocks.h"
#include "vexlar/entry_points.h"
#include "ui/file_dialog.h"

namespace {

constexpr const char* kBmpFilter = "BMP File (*.bmp)|*.bmp|All files (*.*)|*.*||";

// A new block holding `path` in a zero-filled 256-byte buffer; null when the path does
// not fit (with its NUL) or memory is short.
SetupBlock* NewPathBlock(const char* path) {
  const size_t length = std::strlen(path);
  if (length >= sizeof(FilePathSetup)) return nullptr;
  SetupBlock* block = NewSetupBlock(sizeof(FilePathSetup));
  if (block == nullptr) return nullptr;
  std::memset(block->data, 0, sizeof(FilePathSetup));
  std::memcpy(block->data, path, length);
  return block;
}

SetupBlock* ChooseFile(CFileDialog& dialog) {
  if (dialog.DoModal() != IDOK) return nullptr;
  return NewPathBlock(dialog.GetPathName());
}

}  // namespace

// The previous block is not consulted: the dialog starts without a name.
SetupBlock* VX_CALL LatticeLoader_SETUP_FUNC(SetupBlock*) noexcept {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kBmpFilter);
  return ChooseFile(dialog);
}

// An existing file is overwritten without a question.
SetupBlock* VX_CALL LatticeSaver_SETUP_FUNC(SetupBlock*) noexcept {
  CFileDialog dialog(FALSE, ".bmp", nullptr, OFN_HIDEREADONLY, kBmpFilter);
  return ChooseFile(dialog);
}
