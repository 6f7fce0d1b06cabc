// Replacing a file only once its new content is complete: the content goes to a new
// temporary file beside the target, which is moved over the target when every byte was
// written, and removed otherwise, so a failed write never destroys the old file.
#pragma once

#include <cstdio>

constexpr int kReplacementPathBytes = 320;

struct FileReplacement {
  FILE* file = nullptr;                        // the temporary, open for binary writing
  // Its name: the target's folder and a short name of its own (~vxN.tmp), so that the
  // path fits wherever the target's does, however long the target's own name is.
  char tempPath[kReplacementPathBytes] = {};
};

// Creates the temporary for `target`; 0 when it cannot be created.
int BeginReplacement(const char* target, FileReplacement& replacement);

// Closes the temporary and moves it over `target` when `complete` is 1 and the close
// succeeds; otherwise removes it. Returns 1 when the target was replaced.
int FinishReplacement(FileReplacement& replacement, const char* target, int complete);
