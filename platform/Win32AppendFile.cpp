// The log file on Windows: CreateFileW on the UTF-16 path (a folder name outside the ANSI code
// page works), and the calls of its lines: LockFileEx, WriteFile at the end, FlushFileBuffers,
// and SetEndOfFile to undo a line. Windows has no FIFO to wait on: a named pipe with no server
// fails its open.
#include <windows.h>

#include "platform/AppendFile.h"
#include "platform/Win32Utf.h"

namespace platform {

namespace {

HANDLE Handle(AppendFileSystem::Handle h) {
  return reinterpret_cast<HANDLE>(h);
}

int LastError() {
  const DWORD error = GetLastError();
  return static_cast<int>(error ? error : ERROR_WRITE_FAULT);
}

int Size(AppendFileSystem::Handle file, std::int64_t* size) {
  LARGE_INTEGER now;
  if (!GetFileSizeEx(Handle(file), &now)) return LastError();
  *size = now.QuadPart;
  return 0;
}

int ReadAt(AppendFileSystem::Handle file, std::int64_t offset, char* buffer, std::size_t size,
           std::size_t* got) {
  *got = 0;
  LARGE_INTEGER at;
  at.QuadPart = offset;
  if (!SetFilePointerEx(Handle(file), at, nullptr, FILE_BEGIN)) return LastError();
  while (*got < size) {
    DWORD n = 0;
    if (!ReadFile(Handle(file), buffer + *got, static_cast<DWORD>(size - *got), &n, nullptr))
      return LastError();
    if (n == 0) break;  // the end of the file
    *got += n;
  }
  return 0;
}

// At the end of the file, which does not move while the lock is held. A pipe has no end to go to:
// the pointer fails to move and the bytes go down it.
int WriteSome(AppendFileSystem::Handle file, const char* data, std::size_t size,
              std::size_t* moved) {
  LARGE_INTEGER zero{};
  SetFilePointerEx(Handle(file), zero, nullptr, FILE_END);
  DWORD wrote = 0;
  if (!WriteFile(Handle(file), data, static_cast<DWORD>(size), &wrote, nullptr) || wrote == 0)
    return LastError();
  *moved = wrote;
  return 0;
}

int Flush(AppendFileSystem::Handle file) {
  return FlushFileBuffers(Handle(file)) ? 0 : LastError();
}

int Cut(AppendFileSystem::Handle file, std::int64_t size) {
  LARGE_INTEGER at;
  at.QuadPart = size;
  return SetFilePointerEx(Handle(file), at, nullptr, FILE_BEGIN) && SetEndOfFile(Handle(file))
             ? 0
             : LastError();
}

// One byte far beyond any log's end stands for the file: a lock on Windows stops other handles'
// reads and writes of its range, and a spreadsheet reading the log must not be stopped. Every
// writer locks the same byte, so they take turns.
constexpr DWORD kLockOffsetHigh = 0x40000000;

int Lock(AppendFileSystem::Handle file, bool hold) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  const BOOL done = hold ? LockFileEx(Handle(file), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)
                         : UnlockFileEx(Handle(file), 0, 1, 0, &at);
  return done ? 0 : LastError();
}

void CloseFile(AppendFileSystem::Handle file) {
  CloseHandle(Handle(file));
}

}  // namespace

const AppendFileSystem& RealAppendFileSystem() {
  static const AppendFileSystem system{Size, ReadAt, WriteSome, Flush, Cut, Lock, CloseFile};
  return system;
}

int AppendFile::Open(const std::string& path, Refusal* refusal) {
  Close();
  if (refusal) *refusal = Refusal::None;
  const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  handle_ = reinterpret_cast<AppendFileSystem::Handle>(file);
  regular_ = GetFileType(file) == FILE_TYPE_DISK;
  return 0;
}

}  // namespace platform
