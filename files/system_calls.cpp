/*
 * Hands each call to the system through virtual methods, so that a selected object overrides some
 * and inherits the rest. Callers reach it through one process-wide pointer, which has no lock:
 * select before other threads make calls.
 */
#include "files/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

namespace files {

namespace {

SystemCalls the_system;
SystemCalls* selected = &the_system;

}  // namespace

int SystemCalls::rename_no_replace(const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int SystemCalls::link(const char* from, const char* to) {
  // Without the leading :: this would call itself.
  return ::link(from, to);
}

int SystemCalls::fsync(int fd) {
  return ::fsync(fd);
}

int SystemCalls::fchown(int fd, uid_t owner, gid_t group) {
  return ::fchown(fd, owner, group);
}

int SystemCalls::open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

int SystemCalls::lock(int fd, int command, struct flock* lock) {
  return ::fcntl(fd, command, lock);
}

int SystemCalls::link_open_file(int fd, const char* to) {
  // For fd 7 this is /proc/self/fd/7, a symbolic link; AT_SYMLINK_FOLLOW makes linkat name the
  // open file, not that link.
  const std::string from = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

int SystemCalls::dup2(int from, int to) {
  return ::dup2(from, to);
}

ssize_t SystemCalls::pread(int fd, void* bytes, size_t size, off_t at) {
  return ::pread(fd, bytes, size, at);
}

SystemCalls& system_calls() {
  return *selected;
}

void use_system_calls(SystemCalls* calls) {
  selected = calls != nullptr ? calls : &the_system;
}

}  // namespace files
