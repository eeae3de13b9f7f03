// The log file's lines, on both systems: the lock over each line, its write and its undo, the
// line put on the disk, and a line that a stopped writer left half-written cut back. Opening the
// file and the calls themselves are each system's (PosixAppendFile.cpp, Win32AppendFile.cpp).
#include "platform/AppendFile.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace platform {

namespace {
std::atomic<const AppendFileSystem*> testSystem{nullptr};

const AppendFileSystem& CurrentSystem() {
  const AppendFileSystem* system = testSystem.load(std::memory_order_acquire);
  return system ? *system : RealAppendFileSystem();
}
}  // namespace

void SetAppendFileSystemForTesting(const AppendFileSystem* system) {
  testSystem.store(system, std::memory_order_release);
}

AppendFile::Locked::Locked(AppendFile& file) : file_(file) {
  if (file_.lockDepth_++ == 0 && file_.regular_) file_.system_->lock(file_.handle_, true);
}

// A file closed meanwhile has let its lock go with its handle.
AppendFile::Locked::~Locked() {
  if (file_.lockDepth_ > 0 && --file_.lockDepth_ == 0 && file_.regular_)
    file_.system_->lock(file_.handle_, false);
}

AppendFile::~AppendFile() {
  Close();
}

bool AppendFile::IsOpen() const {
  return handle_ != -1;
}

// Open closes first: the file it opens then takes the calls in force at that time.
void AppendFile::Close() {
  if (handle_ != -1) system_->close(handle_);
  handle_ = -1;
  regular_ = false;
  lockDepth_ = 0;
  system_ = &CurrentSystem();
}

std::string AppendFile::Head(std::size_t max) const {
  if (!regular_) return {};
  std::string head(max, '\0');
  std::size_t got = 0;
  if (system_->readAt(handle_, 0, head.data(), max, &got) != 0) got = 0;
  head.resize(got);
  return head;
}

int AppendFile::Clear() {
  return regular_ ? system_->cut(handle_, 0) : 0;
}

std::int64_t AppendFile::UnfinishedLineAt(std::int64_t size) const {
  // Read back from the end a block at a time: a line is short, the file may be long.
  constexpr std::int64_t kBlock = 4096;
  std::vector<char> block(kBlock);
  for (std::int64_t end = size; end > 0;) {
    const std::int64_t begin = std::max<std::int64_t>(0, end - kBlock);
    std::size_t got = 0;
    if (system_->readAt(handle_, begin, block.data(), static_cast<std::size_t>(end - begin),
                        &got) != 0 ||
        got != static_cast<std::size_t>(end - begin))
      return -1;  // unreadable: taken as ending with its line end
    if (end == size && block[got - 1] == '\n') return -1;
    for (std::size_t i = got; i > 0; --i)
      if (block[i - 1] == '\n') return begin + static_cast<std::int64_t>(i);
    end = begin;
  }
  return 0;
}

int AppendFile::Append(const std::string& text) {
  const Locked locked(*this);
  std::int64_t before = 0;
  const bool sized = regular_ && system_->size(handle_, &before) == 0;
  bool endFirst = false;  // the only line, or one that could not be cut: kept, and ended
  if (sized && before > 0) {
    const std::int64_t unfinished = UnfinishedLineAt(before);
    if (unfinished > 0 && system_->cut(handle_, unfinished) == 0) {
      before = unfinished;
    } else {
      endFirst = unfinished >= 0;
    }
  }
  const std::string whole = (endFirst ? "\n" : "") + text;
  const auto undo = [&](int error) {
    // When even this fails, the half line stays, and the next line cuts it back first.
    if (sized) system_->cut(handle_, before);
    return error;
  };
  for (std::size_t done = 0; done < whole.size();) {
    std::size_t moved = 0;
    if (const int error = system_->write(handle_, whole.data() + done, whole.size() - done, &moved);
        error != 0)
      return undo(error);
    done += moved;
  }
  if (regular_)
    if (const int error = system_->flush(handle_); error != 0) return undo(error);
  return 0;
}

}  // namespace platform
