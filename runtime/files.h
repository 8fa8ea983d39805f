// File access of the 32-bit show programs, through DOS as the extender
// passes it on: a buffer in the low region is handed to DOS directly, at most
// 65520 bytes per call; a buffer anywhere else goes through the 16384-byte
// transfer buffer that start-up takes from the low region.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.h"
#include "runtime/memory.h"

namespace runtime {

constexpr uint32_t kTransferBufferSize = 16384;
constexpr uint32_t kStdout = 1;

class Files {
 public:
  Files(pc::Machine& machine, Memory& memory) : machine_(machine), memory_(memory) {}

  // Takes the transfer buffer (the program's first allocation). Without room
  // for it, buffers outside the low region are read in pieces of the same
  // size straight from DOS.
  void takeTransferBuffer();
  uint32_t transferBuffer() const { return transfer_; }

  // Mode letters r, b, t (read), w (create or truncate), a (append), either
  // case. Returns a handle, or 0 when the file does not open.
  int open(const std::string& name, const std::string& mode);
  void close(int handle);
  // Bytes transferred; reads stop at the end of the file.
  uint32_t read(int handle, uint32_t destLinear, uint32_t bytes);
  uint32_t read(int handle, uint8_t* dest, uint32_t bytes);
  uint32_t write(int handle, uint32_t sourceLinear, uint32_t bytes);
  uint32_t write(int handle, const uint8_t* source, uint32_t bytes);
  // origin 0 start, 1 current, 2 end; the new position, or -1.
  int64_t seek(int handle, int64_t offset, int origin);

 private:
  uint32_t transfer(int handle, uint8_t* host, uint32_t bytes, bool direct, bool toFile);
  pc::Machine& machine_;
  Memory& memory_;
  uint32_t transfer_ = 0;
};

}  // namespace runtime
