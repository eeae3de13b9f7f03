/* Loaded into one orb42-flash of a test (LD_PRELOAD), this makes every write to a regular file
 * (its log) wait ORB42_SLOW_WRITE_MS milliseconds before it goes: long enough for another run's
 * line to come while this one's is under way, so that the test shows what each run does to the
 * other's lines then. Writes to anything else (the port, the output) go at once.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

typedef ssize_t (*Write)(int, const void*, size_t);

ssize_t write(int fd, const void* data, size_t size) {
  static Write real;
  if (real == 0) *(void**)(&real) = dlsym(RTLD_NEXT, "write");
  if (real == 0) {
    errno = ENOSYS;
    return -1;
  }
  const char* ms = getenv("ORB42_SLOW_WRITE_MS");
  struct stat st;
  if (ms != 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const long wait = atol(ms);
    const struct timespec pause = {wait / 1000, (wait % 1000) * 1000000L};
    nanosleep(&pause, 0);
  }
  return real(fd, data, size);
}
