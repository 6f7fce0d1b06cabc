// Replacing a file only once its new content is complete: the content goes to a new
// temporary file beside the file the target path names (its links followed), which is
// moved over that file when every byte was written, and removed otherwise, so a failed
// write never destroys the old file. A file that other hard links also name is
// rewritten in place from the complete temporary instead, so that every link keeps
// naming it: its old content is kept in a second temporary and its new length reserved
// first, and a rewrite that fails puts the old content back.
#pragma once

#include <cstdio>

#include "bmpio/save_target.h"

struct FileReplacement {
  FILE* file = nullptr;  // the temporary, open for binary writing
  SaveTarget target;
  // The temporary's name: the real file's folder and a short name unique to the
  // process and the attempt (~vxPID-N.tmp), so that the path fits wherever the
  // target's does, however long the target's own name is.
  char tempPath[kSaveTargetPathBytes] = {};
};

// Creates the temporary for `target`; 0 when the target names something other than a
// regular file (or a new one) or the temporary cannot be created.
int BeginReplacement(const char* target, FileReplacement& replacement);

// Closes the temporary and, when `complete` is 1 and the close succeeds, puts its
// content in the target's place; otherwise removes it. Returns 1 when the target was
// replaced.
int FinishReplacement(FileReplacement& replacement, int complete);
