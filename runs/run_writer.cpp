#include "runs/run_writer.h"

#include <fcntl.h>

namespace runs {

bool being_written(int fd) {
  struct flock whole {};
  // A read lock is what a writer's lock refuses, and asking needs no write access.
  whole.l_type = F_RDLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_GETLK, &whole) != 0) return false;
  return whole.l_type != F_UNLCK;
}

}  // namespace runs
