/*
 * Wraps the platform's dynamic loader: LoadLibrary on Windows, dlopen elsewhere. Open must succeed
 * before Symbol can return an address, and the destructor unloads the library, so resolved
 * functions must not be called after the handle is gone.
 */
#include "library/library_loader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <vector>

namespace {

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  // A bare file name gives ".". For a file in the root the result is empty, and the separator the
  // callers add makes it the root again.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

LibraryHandle::~LibraryHandle() {
  if (handle_ == nullptr) return;
#if defined(_WIN32)
  FreeLibrary(static_cast<HMODULE>(handle_));
#else
  dlclose(handle_);
#endif
}

#if defined(_WIN32)

bool LibraryHandle::Open(const std::string& path) {
  handle_ = LoadLibraryA(path.c_str());
  if (handle_ == nullptr) error_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
  return handle_ != nullptr;
}

void* LibraryHandle::Symbol(const char* name) const {
  return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

const char* LibraryHandle::FileName() { return "Vexlar.dll"; }

std::string LibraryHandle::BesideExecutable() {
  std::vector<char> path(MAX_PATH * 4);
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return DirectoryOf(std::string(path.data(), length)) + "\\" + FileName();
}

std::string LibraryHandle::DefaultPath() { return BesideExecutable(); }

#else

bool LibraryHandle::Open(const std::string& path) {
  // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL keeps
  // the library's symbols out of later lookups by other libraries.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) error_ = dlerror();
  return handle_ != nullptr;
}

void* LibraryHandle::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

const char* LibraryHandle::FileName() { return "libvexlar.so"; }

std::string LibraryHandle::BesideExecutable() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  // readlink adds no terminating zero, so the length bounds the string. If it fails, the path
  // falls back to the current directory.
  const std::string executable = length > 0 ? std::string(path.data(), static_cast<size_t>(length)) : ".";
  return DirectoryOf(executable) + "/" + FileName();
}

std::string LibraryHandle::DefaultPath() {
  const std::string beside = BesideExecutable();
  // This tests existence only: a file that is present but cannot be loaded is still chosen, and
  // Open then reports the error.
  if (access(beside.c_str(), F_OK) == 0) return beside;
  return DirectoryOf(beside) + "/" VEXLAR_LIBRARY_FROM_PROGRAM;
}

#endif
