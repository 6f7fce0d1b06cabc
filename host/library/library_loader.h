// Loads the Vexlar library by file name at run time and resolves its entry points by
// their exported names, the way a host program does. Shared by the command-line host
// and the tests of the exported interface.
#pragma once

#include <string>

class LibraryHandle {
 public:
  LibraryHandle() = default;
  LibraryHandle(const LibraryHandle&) = delete;
  LibraryHandle& operator=(const LibraryHandle&) = delete;
  ~LibraryHandle();

  // Opens the library file at `path`; false with error() set when it cannot.
  bool Open(const std::string& path);
  // The address of an exported name, or null.
  void* Symbol(const char* name) const;
  const std::string& error() const { return error_; }

  // File name of the library on this platform, and its path beside the running program.
  static const char* FileName();
  static std::string BesideExecutable();
  // The library the host loads when none is named: the one beside the program (the build
  // tree, a Windows install), else the installed one in the library folder of its prefix.
  static std::string DefaultPath();

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// Typed look-up: `Resolve<Fn>(library, "Name")`.
template <typename Fn>
Fn Resolve(const LibraryHandle& library, const char* name) {
  return reinterpret_cast<Fn>(library.Symbol(name));
}
