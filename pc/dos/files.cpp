/*
 * Carries out the DOS file services on host files. A name is parsed into a location and an 8.3
 * file name, then looked up in the C: folder, or in the user folder and after it the game folder.
 * The ways to open a file all reduce to a set of flags and meet in openWith, which enters the host
 * descriptor in a table under a DOS handle. That entry also records the allowed directions and the
 * owning program, so a program's files can be closed or passed on when it ends. Errors are
 * returned as negative DOS codes.
 */
#include "pc/dos/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "pc/dos/dos.h"

namespace pc {
namespace {

// Host errors without a close DOS counterpart become access denied.
int dosErrorOf(int err) {
  switch (err) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyFiles;
    default:
      return kDosAccessDenied;
  }
}

// Copies a file byte for byte to a new file; false (and nothing left
// behind) on any failure.
bool copyHostFile(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // O_EXCL fails if the name already exists, so an existing file is never overwritten, and the
  // unlink below only removes a file created here.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      // A signal interrupted the call before any data came; it is simply repeated.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // A write may take fewer bytes than offered, so the loop goes on from where it stopped.
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        ok = false;
        break;
      }
      done += put;
    }
    // The break above leaves only the inner loop; this one ends the copy.
    if (!ok) break;
  }
  ::close(in);
  // Some file systems report a failed write only on close, so its result counts too.
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlink(to.c_str());
  return ok;
}

}  // namespace

DosFiles::DosFiles(DosFolders folders) : folders_(std::move(folders)) {}

// Closes what is still open, whoever owns it.
DosFiles::~DosFiles() {
  for (auto& [handle, file] : open_) ::close(file.fd);
}

// Never returns the game folder, which is why nothing is written, renamed or deleted there.
const std::string& DosFiles::writableFolder(DosLocation location) const {
  return location == DosLocation::DriveC ? folders_.driveC : folders_.user;
}

// Returns an empty string when the file is not there.
std::string DosFiles::readPath(const DosName& name) const {
  if (name.location == DosLocation::DriveC) {
    if (auto found = findHostFile(folders_.driveC, name.file, true))
      return joinHostPath(folders_.driveC, *found);
    return {};
  }
  // A file in the user folder hides the one of the same name in the game folder.
  if (auto found = findHostFile(folders_.user, name.file, true))
    return joinHostPath(folders_.user, *found);
  if (auto found = findHostFile(folders_.game, name.file, true))
    return joinHostPath(folders_.game, *found);
  return {};
}

int DosFiles::openCount(int owner) const {
  int count = 0;
  for (const auto& [handle, file] : open_) count += file.owner == owner;
  return count;
}

int DosFiles::newHandle(int fd, const Flags& flags, int owner) {
  // Takes the lowest free number, as DOS does: with 5 and 7 open, the next handle is 6.
  int handle = kFirstHandle;
  while (open_.count(handle)) ++handle;
  open_[handle] = OpenFile{fd, flags.read, flags.write, owner};
  return handle;
}

int DosFiles::openWith(const std::string& dosName, Flags flags, int owner) {
  DosName name = parseDosName(dosName);
  if (name.error) return -int(name.error);
  // The limit applies to each owner separately, so files held by a parent do not count against its
  // child.
  if (openCount(owner) >= kFilesPerProgram) return -kDosTooManyFiles;

  if (!flags.write) {
    std::string path = readPath(name);
    if (path.empty()) return -kDosFileNotFound;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -dosErrorOf(errno);
    return newHandle(fd, flags, owner);
  }

  const std::string& folder = writableFolder(name.location);
  if (folder.empty()) return -kDosAccessDenied;
  std::string path;
  if (auto found = findHostFile(folder, name.file, false)) {
    path = joinHostPath(folder, *found);
  } else if (flags.create) {
    path = joinHostPath(folder, name.file);
  } else if (name.location == DosLocation::Current) {
    // Writing a file of the game folder: work on a copy in the user folder.
    auto game = findHostFile(folders_.game, name.file, true);
    if (!game) return -kDosFileNotFound;
    // The copy keeps the host spelling of the game file. From now on reads find the copy first, so
    // the program sees its own changes.
    path = joinHostPath(folder, *game);
    if (!copyHostFile(joinHostPath(folders_.game, *game), path)) return -kDosAccessDenied;
  } else {
    return -kDosFileNotFound;
  }
  int oflags = (flags.read ? O_RDWR : O_WRONLY) | O_NOFOLLOW | O_CLOEXEC;
  if (flags.create) oflags |= O_CREAT;
  // Without this flag an existing file keeps its contents when it is opened for writing.
  if (flags.truncate) oflags |= O_TRUNC;
  int fd = ::open(path.c_str(), oflags, 0644);
  if (fd < 0) return -dosErrorOf(errno);
  struct stat st {};
  // Only regular files are accepted for writing. The check is made on the open descriptor, so it
  // concerns the very file that will be used.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -kDosAccessDenied;
  }
  // The position moves to the end once, at opening. After a seek, later writes go wherever the
  // program has moved to.
  if (flags.append) ::lseek(fd, 0, SEEK_END);
  return newHandle(fd, flags, owner);
}

// Letters may come in any order and case, and unknown ones are skipped. "rb+" reads and writes an
// existing file. A mode without a known letter, such as "+" alone, is refused.
int DosFiles::open(const std::string& name, const std::string& mode, int owner) {
  Flags flags;
  bool plus = false, any = false;
  char primary = 0;
  for (char c : mode) {
    char l = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (l == '+') plus = true;
    if (l == 'r' || l == 'b' || l == 't' || l == 'w' || l == 'a') {
      any = true;
      // A w wins over an a, whichever comes first.
      if (l == 'w' || l == 'a') primary = primary == 'w' ? 'w' : l;
    }
  }
  if (!any) return -kDosBadAccess;
  if (primary == 'w') {
    flags.write = flags.create = flags.truncate = true;
    flags.read = plus;
  } else if (primary == 'a') {
    flags.write = flags.append = true;
    flags.read = plus;
  } else {
    flags.read = true;
    flags.write = plus;
  }
  return openWith(name, flags, owner);
}

int DosFiles::openAccess(const std::string& name, int access, int owner) {
  Flags flags;
  // The low three bits hold the access mode; the higher ones, such as the sharing mode, are
  // ignored. 0x42 opens for reading and writing.
  switch (access & 7) {
    case 0:
      flags.read = true;
      break;
    case 1:
      flags.write = true;
      break;
    case 2:
      flags.read = flags.write = true;
      break;
    default:
      return -kDosBadAccess;
  }
  return openWith(name, flags, owner);
}

int DosFiles::create(const std::string& name, int owner) {
  Flags flags;
  flags.read = flags.write = flags.create = flags.truncate = true;
  return openWith(name, flags, owner);
}

int32_t DosFiles::read(int handle, void* dest, uint32_t bytes) {
  auto it = open_.find(handle);
  if (it == open_.end()) return -kDosBadHandle;
  if (!it->second.canRead) return -kDosAccessDenied;
  // The count is returned as a signed number whose negative values are errors, so one call moves
  // at most INT32_MAX bytes.
  uint32_t want = bytes > uint32_t(INT32_MAX) ? uint32_t(INT32_MAX) : bytes;
  uint32_t done = 0;
  while (done < want) {
    ssize_t got = ::read(it->second.fd, static_cast<char*>(dest) + done, want - done);
    if (got < 0 && errno == EINTR) continue;
    // Bytes already read are reported first; the error is returned only if there are none.
    if (got < 0) return done ? int32_t(done) : -kDosAccessDenied;
    if (got == 0) break;
    done += uint32_t(got);
  }
  return int32_t(done);
}

int32_t DosFiles::write(int handle, const void* source, uint32_t bytes) {
  auto it = open_.find(handle);
  if (it == open_.end()) return -kDosBadHandle;
  if (!it->second.canWrite) return -kDosAccessDenied;
  uint32_t want = bytes > uint32_t(INT32_MAX) ? uint32_t(INT32_MAX) : bytes;
  uint32_t done = 0;
  while (done < want) {
    ssize_t put = ::write(it->second.fd, static_cast<const char*>(source) + done, want - done);
    if (put < 0 && errno == EINTR) continue;
    // A full disk: DOS reports the bytes it wrote.
    if (put <= 0) break;
    done += uint32_t(put);
  }
  return int32_t(done);
}

// Ends the file at the current position. If that lies beyond the end, the file grows to it, filled
// with zeros.
int DosFiles::truncateHere(int handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return -kDosBadHandle;
  if (!it->second.canWrite) return -kDosAccessDenied;
  off_t here = ::lseek(it->second.fd, 0, SEEK_CUR);
  if (here < 0 || ::ftruncate(it->second.fd, here) != 0) return -kDosAccessDenied;
  return 0;
}

int64_t DosFiles::seek(int handle, int64_t offset, int origin) {
  auto it = open_.find(handle);
  if (it == open_.end()) return -kDosBadHandle;
  int fd = it->second.fd;
  int64_t base = 0;
  if (origin == 1) {
    base = ::lseek(fd, 0, SEEK_CUR);
  } else if (origin == 2) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return -kDosAccessDenied;
    base = st.st_size;
  } else if (origin != 0) {
    return -kDosInvalidFunction;
  }
  // Only a failed query of the current position makes the base negative.
  if (base < 0) return -kDosAccessDenied;
  // With a file of 10 bytes, origin 2 and offset -5 give 5. A target beyond the end is allowed.
  int64_t target = base + offset;
  // DOS positions are 32-bit and never before the start.
  if (target < 0 || target > int64_t(UINT32_MAX)) return -kDosInvalidFunction;
  if (::lseek(fd, off_t(target), SEEK_SET) < 0) return -kDosAccessDenied;
  return target;
}

int DosFiles::close(int handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return -kDosBadHandle;
  ::close(it->second.fd);
  open_.erase(it);
  return 0;
}

int DosFiles::remove(const std::string& dosName) {
  DosName name = parseDosName(dosName);
  if (name.error) return -int(name.error);
  const std::string& folder = writableFolder(name.location);
  if (auto found = findHostFile(folder, name.file, false)) {
    // If the game folder has a file of the same name, reads find that one again after the delete.
    if (::unlink(joinHostPath(folder, *found).c_str()) != 0) return -dosErrorOf(errno);
    return 0;
  }
  // A file that only the game folder has cannot be deleted.
  if (name.location == DosLocation::Current && findHostFile(folders_.game, name.file, true))
    return -kDosAccessDenied;
  return -kDosFileNotFound;
}

int DosFiles::rename(const std::string& fromName, const std::string& toName) {
  DosName from = parseDosName(fromName);
  if (from.error) return -int(from.error);
  DosName to = parseDosName(toName);
  if (to.error) return -int(to.error);
  // The C: folder and the current directory count as two devices, and rename does not move files
  // between them.
  if (from.location != to.location) return -kDosNotSameDevice;
  const std::string& folder = writableFolder(from.location);
  auto source = findHostFile(folder, from.file, false);
  if (!source) {
    if (from.location == DosLocation::Current && findHostFile(folders_.game, from.file, true))
      return -kDosAccessDenied;
    return -kDosFileNotFound;
  }
  // The host call would silently replace an existing target, so it is refused first. In the
  // current directory this also covers names that only the game folder has.
  if (!readPath(to).empty()) return -kDosAccessDenied;
  if (::rename(joinHostPath(folder, *source).c_str(), joinHostPath(folder, to.file).c_str()) != 0)
    return -dosErrorOf(errno);
  return 0;
}

std::string DosFiles::hostPathForRead(const std::string& dosName) const {
  DosName name = parseDosName(dosName);
  if (name.error) return {};
  return readPath(name);
}

void DosFiles::closeAllOf(int owner) {
  for (auto it = open_.begin(); it != open_.end();) {
    if (it->second.owner == owner) {
      ::close(it->second.fd);
      // erase returns the next entry, so the iterator must not be advanced as well.
      it = open_.erase(it);
    } else {
      ++it;
    }
  }
}

// The handles keep their numbers and positions; from now on they count toward the parent's limit
// and close when it ends.
void DosFiles::handOver(int owner, int parent) {
  for (auto& [handle, file] : open_)
    if (file.owner == owner) file.owner = parent;
}

}  // namespace pc
