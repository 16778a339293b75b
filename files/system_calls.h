#pragma once
// The system calls whose failures an output file or a run file must survive, reached
// through one object that a test may replace, the way the driver reaches the card's ports:
// so that a file system without RENAME_NOREPLACE, a folder that cannot be synced, a refused
// change of owner, a failed sync of a run or a lock another program holds can each be made
// to happen. Each call returns what the system call returns (-1 with errno set on failure).

#include <fcntl.h>
#include <sys/types.h>

namespace files {

struct SystemCalls {
  virtual ~SystemCalls() = default;
  // renameat2(..., RENAME_NOREPLACE) in the working folder.
  virtual int rename_no_replace(const char* from, const char* to);
  virtual int link(const char* from, const char* to);
  virtual int fsync(int fd);
  virtual int fchown(int fd, uid_t owner, gid_t group);
  virtual int open(const char* path, int flags, mode_t mode = 0);
  // fcntl(fd, command, lock), for the record locks (F_OFD_SETLK and the like).
  virtual int lock(int fd, int command, struct flock* lock);
  // Gives an open file with no name (made with O_TMPFILE) the name `to`; EEXIST when taken.
  virtual int link_open_file(int fd, const char* to);
  virtual int dup2(int from, int to);
  virtual ssize_t pread(int fd, void* bytes, size_t size, off_t at);
};

// The calls every output file makes; the system's own until a test selects others.
SystemCalls& system_calls();
// Selects `calls` (which must outlive their use); null puts back the system's own.
void use_system_calls(SystemCalls* calls);

}  // namespace files
