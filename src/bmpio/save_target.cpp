/*
 * Finds the file that a save would really write, and notes whether it exists and has other hard
 * links. ResolveSaveTarget clears the result and hands it to the platform's Resolve. On Windows
 * the system gives the final path in one call; elsewhere links are read one at a time and the path
 * is rewritten in place. Both succeed on a missing file with `exists` still false, and the result
 * counts only when true is returned.
 */
#include "bmpio/save_target.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

bool CopyPath(char* to, const char* from) {
  const size_t length = std::strlen(from);
  // The terminator needs a byte too: 4095 characters fit, 4096 do not.
  if (length >= kSaveTargetPathBytes) return false;
  std::memcpy(to, from, length + 1);
  return true;
}

#if defined(_WIN32)
// The path of the file a reparse point finally names, without the "\\?\" prefix that
// the system puts before it.
bool FinalPath(const char* path, char* resolved) {
  // Access 0 is enough to query the name. Backup semantics lets a folder be opened as well, so a
  // link to one resolves here and is refused by its attributes in Resolve.
  HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;  // a link to nothing
  char final[kSaveTargetPathBytes];
  const DWORD length = GetFinalPathNameByHandleA(handle, final, sizeof final, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(handle);
  // A buffer that is too small makes the call return the size it needs, so a large length is a
  // failure like 0.
  if (length == 0 || length >= sizeof final) return false;
  const char* start = final;
  if (std::strncmp(start, "\\\\?\\UNC\\", 8) == 0) {
    start += 6;  // "\\server\share" stays, with its two leading separators
    // Overwrites the C of "UNC", so "\\?\UNC\server\share" becomes "\\server\share".
    final[6] = '\\';
  } else if (std::strncmp(start, "\\\\?\\", 4) == 0) {
    start += 4;
  }
  return CopyPath(resolved, start);
}

bool LinkCount(const char* path, DWORD* links) {
  HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (ok) *links = info.nNumberOfLinks;
  return ok;
}

bool Resolve(const char* path, SaveTarget* target) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return CopyPath(target->path, path);  // a new file
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    if (!FinalPath(path, target->path)) return false;
    attributes = GetFileAttributesA(target->path);
  } else if (!CopyPath(target->path, path)) {
    return false;
  }
  // If the second attribute query failed, its result has every bit set, so this test refuses it
  // too.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return false;
  DWORD links = 1;
  if (!LinkCount(target->path, &links)) return false;
  target->exists = true;
  target->sharedByLinks = links > 1;
  return true;
}
#else
constexpr int kMostLinksFollowed = 40;  // as the system's own limit on a path's links

// Replaces the link `path` by the path its content names, read relative to the link's
// folder.
bool FollowLink(char* path) {
  char content[kSaveTargetPathBytes];
  const ssize_t length = readlink(path, content, sizeof content - 1);
  if (length < 0) return false;
  // readlink writes no terminator; the byte held back above leaves room for it.
  content[length] = '\0';
  if (content[0] == '/') return CopyPath(path, content);
  const char* slash = std::strrchr(path, '/');
  // Counts the slash: in "out/cur.bmp" the folder takes 4 bytes, so content "v2.bmp" gives
  // "out/v2.bmp". Without a slash the content replaces the whole path.
  const size_t folder = slash == nullptr ? 0 : static_cast<size_t>(slash - path) + 1;
  if (folder + static_cast<size_t>(length) >= kSaveTargetPathBytes) return false;
  std::memcpy(path + folder, content, static_cast<size_t>(length) + 1);
  return true;
}

bool Resolve(const char* path, SaveTarget* target) {
  if (!CopyPath(target->path, path)) return false;
  // The extra pass examines what the fortieth link names, so a chain of 40 links still resolves.
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    struct stat status;
    // lstat reports a link itself instead of following it. For a dangling link, the path already
    // holds the missing file's name.
    if (lstat(target->path, &status) != 0) return errno == ENOENT;  // a new file
    if (S_ISLNK(status.st_mode)) {
      if (!FollowLink(target->path)) return false;
      continue;
    }
    if (!S_ISREG(status.st_mode)) return false;
    target->exists = true;
    target->sharedByLinks = status.st_nlink > 1;
    return true;
  }
  return false;  // a loop of links
}
#endif

}  // namespace

// `path` must not point into `target`, which is cleared before the path is read.
bool ResolveSaveTarget(const char* path, SaveTarget* target) {
  *target = SaveTarget{};
  return Resolve(path, target);
}
