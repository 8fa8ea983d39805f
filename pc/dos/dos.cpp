// The virtual DOS object: its state, the vectors it installs at boot, and
// the services that are one line over a unit of their own (files,
// environment, memory).
#include "pc/dos/dos.h"

#include "pc/dos/dos_impl.h"

namespace pc {

Dos::Dos(Machine& machine, DosFolders folders) : impl_(new Impl(machine, std::move(folders))) {
  machine.setVector(0x21,
                    machine.registerEntry([this](Regs& regs) { int21(regs); }, "dos int 21h"));
  // The end of the multiplex chain: a resident program hooks 2Fh and calls
  // the vector it found for every request that is not its own; nothing
  // answers here, so the registers come back unchanged.
  machine.setVector(0x2F, machine.registerEntry([](Regs&) {}, "dos int 2fh"));
  if (machine.config().mousePresent) {
    machine.setVector(0x33, machine.registerEntry(
                                [](Regs& regs) {
                                  // Reset: driver installed, two buttons.
                                  if (regs.ax() == 0) {
                                    regs.setAx(0xFFFF);
                                    regs.setBx(2);
                                  }
                                },
                                "mouse int 33h"));
  } else {
    machine.setVector(0x33, FarPtr{});
  }
}

Dos::~Dos() = default;

// ---- files. Every file service is a poll point, as a DOS call is: the
// timer and the music go on between the reads of a long load.
int Dos::open(const std::string& name, const std::string& mode) {
  impl_->machine.poll();
  return impl_->files.open(name, mode, impl_->currentOwner());
}
int Dos::create(const std::string& name) {
  impl_->machine.poll();
  return impl_->files.create(name, impl_->currentOwner());
}

int32_t Dos::read(int handle, void* dest, uint32_t bytes) {
  impl_->machine.poll();
  // Standard input, AUX and PRN have nothing to read.
  if (handle >= 0 && handle < DosFiles::kFirstHandle) return 0;
  return impl_->files.read(handle, dest, bytes);
}

int32_t Dos::write(int handle, const void* source, uint32_t bytes) {
  impl_->machine.poll();
  if (handle == 1 || handle == 2) {
    writeStdout(std::string(static_cast<const char*>(source), bytes));
    return int32_t(bytes);
  }
  if (handle >= 0 && handle < DosFiles::kFirstHandle) return int32_t(bytes);
  return impl_->files.write(handle, source, bytes);
}

int64_t Dos::seek(int handle, int64_t offset, int origin) {
  impl_->machine.poll();
  if (handle >= 0 && handle < DosFiles::kFirstHandle) return 0;
  return impl_->files.seek(handle, offset, origin);
}

int Dos::close(int handle) {
  impl_->machine.poll();
  if (handle >= 0 && handle < DosFiles::kFirstHandle) return 0;
  return impl_->files.close(handle);
}

int Dos::remove(const std::string& name) {
  impl_->machine.poll();
  return impl_->files.remove(name);
}
int Dos::rename(const std::string& from, const std::string& to) {
  impl_->machine.poll();
  return impl_->files.rename(from, to);
}
std::string Dos::hostPathForRead(const std::string& name) const {
  return impl_->files.hostPathForRead(name);
}

// ---- environment
std::optional<std::string> Dos::getenv(const std::string& name) const {
  return impl_->environment.get(name);
}
void Dos::setenv(const std::string& name, const std::string& value) {
  impl_->environment.set(name, value);
}

// ---- conventional memory
uint16_t Dos::allocate(uint16_t paragraphs) {
  return impl_->memory.allocate(paragraphs, impl_->currentOwner());
}
void Dos::free(uint16_t segment) { impl_->memory.free(segment); }
uint32_t Dos::freeConventionalStart() const { return impl_->memory.freeStart(); }

}  // namespace pc
