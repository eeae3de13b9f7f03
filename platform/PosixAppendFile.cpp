// The log file on Linux: open(2) without waiting, the sticky-folder rule for symbolic links, and
// the calls of its lines: flock, write, fdatasync, and ftruncate to undo a line.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/AppendFile.h"

namespace platform {

namespace {

std::filesystem::path FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder;
}

// The rule of fs.protected_symlinks: a link in a sticky folder that others may write to is
// followed only by its owner, or when it belongs to the folder's owner.
bool PlantedLink(const std::string& path) {
  struct stat link {};
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
  const std::filesystem::path folder = FolderOf(path);
  struct stat dir {};
  if (stat(folder.c_str(), &dir) != 0) return false;
  const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  return shared && link.st_uid != geteuid() && link.st_uid != dir.st_uid;
}

// Each call again when a signal interrupts it (the handler of Ctrl-C only sets a flag).
template <typename Call>
int Retried(Call call) {
  for (;;) {
    if (call() == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int Size(AppendFileSystem::Handle file, std::int64_t* size) {
  struct stat now {};
  if (fstat(static_cast<int>(file), &now) != 0) return errno;
  *size = now.st_size;
  return 0;
}

int ReadAt(AppendFileSystem::Handle file, std::int64_t offset, char* buffer, std::size_t size,
           std::size_t* got) {
  *got = 0;
  while (*got < size) {
    const ssize_t n = pread(static_cast<int>(file), buffer + *got, size - *got,
                            static_cast<off_t>(offset) + static_cast<off_t>(*got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;  // the end of the file
    *got += static_cast<std::size_t>(n);
  }
  return 0;
}

int WriteSome(AppendFileSystem::Handle file, const char* data, std::size_t size,
              std::size_t* moved) {
  for (;;) {
    const ssize_t n = write(static_cast<int>(file), data, size);
    if (n > 0) {
      *moved = static_cast<std::size_t>(n);
      return 0;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? errno : EIO;
  }
}

int Flush(AppendFileSystem::Handle file) {
  return Retried([&] { return fdatasync(static_cast<int>(file)); });
}

int Cut(AppendFileSystem::Handle file, std::int64_t size) {
  return Retried([&] { return ftruncate(static_cast<int>(file), static_cast<off_t>(size)); });
}

int Lock(AppendFileSystem::Handle file, bool hold) {
  return Retried([&] { return flock(static_cast<int>(file), hold ? LOCK_EX : LOCK_UN); });
}

void CloseFile(AppendFileSystem::Handle file) {
  close(static_cast<int>(file));
}

// A new file's name is on the disk once its folder is: the first line put on the disk would
// otherwise be in a file that a power cut can take away.
void FlushFolderOf(const std::string& path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

const AppendFileSystem& RealAppendFileSystem() {
  static const AppendFileSystem system{Size, ReadAt, WriteSome, Flush, Cut, Lock, CloseFile};
  return system;
}

// A FIFO is opened for writing only, without waiting: with no reader the open fails at once
// (ENXIO). Anything else is opened for reading too, so that a regular file's first line can be
// read on the descriptor that was checked (no second open that a swapped name could redirect).
int AppendFile::Open(const std::string& path, Refusal* refusal) {
  Close();
  if (refusal) *refusal = Refusal::None;
  if (PlantedLink(path)) {
    if (refusal) *refusal = Refusal::PlantedLink;
    return 0;
  }
  struct stat before {};
  const bool existed = stat(path.c_str(), &before) == 0;
  const bool fifo = existed && S_ISFIFO(before.st_mode);
  const int flags =
      (fifo ? O_WRONLY : O_RDWR) | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) {
    const int error = errno;
    if (error == ENXIO && fifo && refusal) *refusal = Refusal::NoReader;
    return error == ENXIO && fifo ? 0 : error;
  }
  handle_ = fd;
  // Only the open must not wait; a reader that is slow to take the lines may hold the writes.
  const int now = fcntl(fd, F_GETFL);
  if (now >= 0) fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
  struct stat opened {};
  regular_ = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  if (regular_ && !existed) FlushFolderOf(path);
  return 0;
}

}  // namespace platform
