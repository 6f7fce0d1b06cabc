/*
 * Checks and converts the caller's strings into fixed buffers on construction, then passes them to
 * RunFileDialog. The constructor returns no status, so it clears m_valid on a refused string and
 * DoModal answers IDCANCEL without showing anything.
 */
#include "ui/file_dialog.h"

#include <cstring>

namespace {

// Copies `text` with its NUL; false when it does not fit.
bool CopyText(const char* text, char* out, size_t outSize) {
  const size_t length = std::strlen(text);
  if (length >= outSize) return false;
  std::memcpy(out, text, length + 1);
  return true;
}

}  // namespace

bool ToSystemFilter(const char* filter, char* out, size_t outSize) {
  const size_t length = std::strlen(filter);
  // At least one "description|pattern|" pair and the closing '|'.
  if (length < 3 || filter[length - 1] != '|' || filter[length - 2] != '|' || length + 1 > outSize) return false;
  size_t separators = 0;
  for (size_t i = 0; i < length; ++i) {
    out[i] = filter[i] == '|' ? '\0' : filter[i];
    separators += filter[i] == '|';
    if (filter[i] == '|' && (i == 0 || filter[i - 1] == '|') && i != length - 1) return false;  // empty field
  }
  out[length] = '\0';
  // Fields come in pairs, so with the closing '|' the count is odd: "a|b||" has 3, while "a||" has
  // 2 and is refused.
  return separators % 2 == 1;
}

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd*)
    : m_open(openFileDialog != FALSE),
      m_valid(true),
      m_hasFilter(filter != nullptr),
      m_flags(flags),
      m_defaultExt{},
      m_filter{},
      m_path{} {
  // The system wants the extension without its dot.
  if (defaultExt != nullptr && defaultExt[0] == '.') ++defaultExt;
  if (defaultExt != nullptr) m_valid = CopyText(defaultExt, m_defaultExt, kExtensionChars);
  if (filter != nullptr) m_valid = m_valid && ToSystemFilter(filter, m_filter, kFilterChars);
  if (fileName != nullptr) m_valid = m_valid && CopyText(fileName, m_path, kPathChars);
}

INT_PTR CFileDialog::DoModal() {
  if (!m_valid) return IDCANCEL;
  // An extension of "" or "." leaves its buffer empty and is passed as null.
  FileDialogRequest request{m_open, m_defaultExt[0] != '\0' ? m_defaultExt : nullptr, m_flags,
                            m_hasFilter ? m_filter : nullptr, m_path, kPathChars};
  if (RunFileDialog(request)) return IDOK;
  // The buffer may still hold the initial name, which GetPathName must not report as a choice.
  m_path[0] = '\0';
  return IDCANCEL;
}
