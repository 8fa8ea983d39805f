/*
 * Writes text through one descriptor and counts the bytes of completed appends. Opening closes a
 * previous file and starts the count at 0. An append that fails partway uses the count to cut the
 * file back to where the last completed one ended.
 */
#include "host/line_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

LineFile::~LineFile() {
  std::string ignored;
  close(ignored);
}

bool LineFile::open(const std::string& path, std::string& error) {
  std::string ignored;
  close(ignored);
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  path_ = path;
  goodBytes_ = 0;
  return true;
}

bool LineFile::append(const std::string& text, std::string& error) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    // A signal came before anything was written, so the same remainder is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = path_ + ": write failed: " + std::strerror(n < 0 ? errno : ENOSPC);
      // A device such as /dev/full cannot be cut; a file can.
      if (done > 0 && ::ftruncate(fd_, off_t(goodBytes_)) == 0)
        ::lseek(fd_, off_t(goodBytes_), SEEK_SET);
      return false;
    }
    done += size_t(n);
  }
  goodBytes_ += (long long)text.size();
  return true;
}

bool LineFile::close(std::string& error) {
  if (fd_ < 0) return true;
  const int rc = ::close(fd_);
  // Cleared even if closing failed, so the destructor or a later open does not close a reused
  // descriptor number.
  fd_ = -1;
  if (rc != 0) {
    error = path_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace host
