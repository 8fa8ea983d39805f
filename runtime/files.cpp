/*
 * Moves bytes between DOS files and program memory in bounded pieces. The overloads taking a
 * linear address turn it into a host pointer and check whether it lies in the low region; those
 * taking a host pointer count as not direct. Both kinds end in transfer, which picks the piece
 * size and the route.
 */
#include "runtime/files.h"

#include <algorithm>
#include <cstring>

#include "pc/dos/dos.h"

namespace runtime {

namespace {
constexpr uint32_t kMaxDirectTransfer = 65520;
}

void Files::takeTransferBuffer() {
  // Zero means no buffer is held, so a repeated call keeps the first one.
  if (transfer_ == 0) transfer_ = memory_.allocLow(kTransferBufferSize);
}

int Files::open(const std::string& name, const std::string& mode) {
  // Only the first character counts, and setting bit 0x20 folds case: "Rb" becomes 'r'.
  char letter = mode.empty() ? 'r' : char(mode[0] | 0x20);
  if (letter != 'r' && letter != 'b' && letter != 't' && letter != 'w' && letter != 'a') return 0;
  int handle = machine_.dos().open(name, std::string(1, letter));
  return handle > 0 ? handle : 0;
}

void Files::close(int handle) {
  if (handle > 0) machine_.dos().close(handle);
}

uint32_t Files::transfer(int handle, uint8_t* host, uint32_t bytes, bool direct, bool toFile) {
  if (handle <= 0) return 0;
  pc::Dos& dos = machine_.dos();
  uint8_t* bounce = nullptr;
  if (!direct && transfer_ != 0) bounce = machine_.ram(transfer_, kTransferBufferSize);
  uint32_t piece = direct ? kMaxDirectTransfer : kTransferBufferSize;
  uint32_t done = 0;
  // With 40000 bytes in 16384-byte pieces, the passes ask for 16384, 16384 and 7232.
  while (done < bytes) {
    uint32_t n = std::min(piece, bytes - done);
    int32_t got;
    if (bounce != nullptr) {
      if (toFile) {
        std::memcpy(bounce, host + done, n);
        got = dos.write(handle, bounce, n);
      } else {
        got = dos.read(handle, bounce, n);
        if (got > 0) std::memcpy(host + done, bounce, uint32_t(got));
      }
    } else {
      got = toFile ? dos.write(handle, host + done, n) : dos.read(handle, host + done, n);
    }
    // An error ends the loop like end of file does; the caller gets only the count moved so far.
    if (got <= 0) break;
    done += uint32_t(got);
    if (uint32_t(got) < n) break;  // end of file (or a full disk)
  }
  return done;
}

uint32_t Files::read(int handle, uint32_t destLinear, uint32_t bytes) {
  if (bytes == 0) return 0;
  return transfer(handle, machine_.ram(destLinear, bytes), bytes, memory_.inLowRegion(destLinear),
                  false);
}

uint32_t Files::read(int handle, uint8_t* dest, uint32_t bytes) {
  return transfer(handle, dest, bytes, false, false);
}

uint32_t Files::write(int handle, uint32_t sourceLinear, uint32_t bytes) {
  if (bytes == 0) return 0;
  return transfer(handle, machine_.ram(sourceLinear, bytes), bytes,
                  memory_.inLowRegion(sourceLinear), true);
}

uint32_t Files::write(int handle, const uint8_t* source, uint32_t bytes) {
  // With toFile set, transfer only copies from this pointer or hands it to dos.write.
  return transfer(handle, const_cast<uint8_t*>(source), bytes, false, true);
}

int64_t Files::seek(int handle, int64_t offset, int origin) {
  if (handle <= 0) return -1;
  int64_t pos = machine_.dos().seek(handle, offset, origin);
  return pos < 0 ? -1 : pos;
}

}  // namespace runtime
