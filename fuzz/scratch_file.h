// A file name of the fuzzing process's own in the temporary folder, removed at exit,
// for the targets whose modules read or write files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// `name` + "_" + the process id + ".bmp", under TMPDIR or /tmp.
inline const std::string& ScratchBitmapPath(const char* name) {
  static const std::string path = [name] {
    const char* folder = std::getenv("TMPDIR");
    std::string p = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/" + name + "_" +
                    std::to_string(getpid()) + ".bmp";
    std::atexit([] { std::remove(ScratchBitmapPath(nullptr).c_str()); });
    return p;
  }();
  return path;
}
