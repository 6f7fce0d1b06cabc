// Copying the NUL-terminated 255-byte text fields of the records.
#pragma once

#include "vexlar/records.h"

// Copies up to 254 characters of `source` and a terminator into `target`; the rest of
// the target field is left as it was.
inline void CopyTextField(char* target, const char* source) {
  int i = 0;
  for (; i < VX_TEXT_FIELD - 1 && source[i] != '\0'; ++i) target[i] = source[i];
  target[i] = '\0';
}
