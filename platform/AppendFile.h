#pragma once
// A file that lines are appended to (orb42-flash's --log): created when missing, never truncated
// at the open, and never waited on. Any number of programs may append to the same file: each
// line goes in under the file's lock (flock on Linux, LockFileEx on Windows), whole or not at
// all, and is on the disk (fdatasync, FlushFileBuffers) before Append says it is done. A write
// cut short (a full disk) is cut back under the same lock, so that neither the next line nor
// another program's line ever continues half of one, and no other program's line is cut with it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The calls the file makes to the system once it is open, each through this table (the real
// system's by default), so that a test can make any of them fail, or stop as a crash would, at a
// chosen point. A handle is the descriptor on Linux and the HANDLE on Windows; each call returns
// 0 or the system's error code (errno; GetLastError() on Windows).
struct AppendFileSystem {
  using Handle = std::intptr_t;
  int (*size)(Handle file, std::int64_t* size);
  int (*readAt)(Handle file, std::int64_t offset, char* buffer, std::size_t size, std::size_t* got);
  // Some of the bytes at the end of the file, *moved of them (at least 1 when it returns 0).
  int (*write)(Handle file, const char* data, std::size_t size, std::size_t* moved);
  int (*flush)(Handle file);  // what was written, on the disk
  int (*cut)(Handle file, std::int64_t size);
  int (*lock)(Handle file, bool hold);  // waits for the lock, or lets it go
  void (*close)(Handle file);
};
const AppendFileSystem& RealAppendFileSystem();
// Test hook: the calls of every file opened from now on; nullptr puts the real ones back. Keep
// the table alive while a file opened with it is open.
void SetAppendFileSystemForTesting(const AppendFileSystem* system);

class AppendFile {
 public:
  // Why the program itself refused to open a path (the system's code is then 0).
  enum class Refusal {
    None,
    // A symbolic link in a folder that everyone may write to and that is sticky (/tmp), owned by
    // someone other than the user and the folder's owner: another user may have planted it to
    // make this program write where they cannot. Refused as the kernel's protected_symlinks
    // would, also where that protection is off.
    PlantedLink,
    NoReader,  // a FIFO that nobody reads: opening it would wait for one
  };

  // While one lives, the file's lock is held: every other writer of the file, in this program or
  // another, waits in its own Locked or Append. Append takes it by itself; hold one over a look
  // at the file and what follows from it (a header written when the file is new). A file system
  // without locks leaves the file unlocked: one writer is still right.
  class Locked {
   public:
    explicit Locked(AppendFile& file);
    ~Locked();
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    AppendFile& file_;
  };

  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // 0, or the system's error code (errno; GetLastError() on Windows); *refusal says when the
  // program refused on its own. The path is UTF-8 on both systems.
  int Open(const std::string& path, Refusal* refusal);
  bool IsOpen() const;
  void Close();
  // A regular file, which has a first line to read, a length to cut back to, a lock and a disk
  // (not a pipe, a terminal, /dev/null).
  bool Regular() const { return regular_; }
  // The first bytes of a regular file (up to max).
  std::string Head(std::size_t max) const;
  // Empties a regular file: one that holds only the beginning of its first line, which a writer
  // stopped before it ended (under Locked). 0 or the system's error code.
  int Clear();
  // Appends text (whole lines) and puts it on the disk; 0, or the system's error code after the
  // file was cut back to the length it had before. A last line that has no line end was left by
  // a writer that stopped between a write cut short and its undo (a crash, a power cut): it is
  // cut back first, so that this text starts a line of its own; a file whose only line has no
  // end keeps it, and the text starts after a line end.
  int Append(const std::string& text);

 private:
  // The last line's beginning when the file does not end with a line end (0 when it has no
  // line end at all); -1 when it ends with one, or is empty.
  std::int64_t UnfinishedLineAt(std::int64_t size) const;

  const AppendFileSystem* system_ = &RealAppendFileSystem();
  AppendFileSystem::Handle handle_ = -1;
  bool regular_ = false;
  int lockDepth_ = 0;
};

}  // namespace platform
