/*
 * Asks the system what a name reaches instead of comparing spellings. IdentifyFile sends "-" to
 * IdentifyStandard and other names to IdentifyPath; each platform has its own pair, which ends in
 * one converter that fills the FileIdentity. A failed lookup is no separate error: it comes back
 * as kind Missing with both numbers zero.
 */
#include "files/file_identity.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace cli {
namespace {

#if defined(_WIN32)

FileIdentity IdentifyHandle(HANDLE handle) {
  FileIdentity identity;
  // Callers pass on the handle of a failed open unchecked, and it ends here as Missing.
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return identity;
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    identity.kind = FileKind::Stream;
    return identity;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) return identity;
  identity.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder : FileKind::Regular;
  identity.device = info.dwVolumeSerialNumber;
  // Widened before the shift, since a 32-bit value cannot be shifted by 32; halves 1 and 2 give
  // 4294967298.
  identity.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return identity;
}

FileIdentity IdentifyPath(const std::string& path) {
  // Opening for no access at all still identifies the file; the backup flag admits folders.
  HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const FileIdentity identity = IdentifyHandle(handle);
  // Only a handle opened here is closed; the one IdentifyStandard looks at belongs to the C
  // runtime.
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return identity;
}

FileIdentity IdentifyStandard(bool input) {
  return IdentifyHandle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(input ? stdin : stdout))));
}

#else

FileIdentity FromStat(const struct stat& info) {
  FileIdentity identity;
  if (S_ISREG(info.st_mode)) identity.kind = FileKind::Regular;
  else if (S_ISDIR(info.st_mode)) identity.kind = FileKind::Folder;
  else if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) identity.kind = FileKind::Stream;
  else identity.kind = FileKind::Other;
  identity.device = static_cast<uint64_t>(info.st_dev);
  identity.index = static_cast<uint64_t>(info.st_ino);
  return identity;
}

FileIdentity IdentifyPath(const std::string& path) {
  struct stat info;
  // stat follows links, so a link and its target get the same identity, and a dangling link counts
  // as Missing.
  if (stat(path.c_str(), &info) != 0) return FileIdentity();
  return FromStat(info);
}

FileIdentity IdentifyStandard(bool input) {
  struct stat info;
  // Looks at the open descriptor, so output redirected into a regular file is identified as that
  // file.
  if (fstat(input ? 0 : 1, &info) != 0) return FileIdentity();
  return FromStat(info);
}

#endif

}  // namespace

FileIdentity IdentifyFile(const std::string& path, bool input) {
  return path == kStandardStream ? IdentifyStandard(input) : IdentifyPath(path);
}

}  // namespace cli
