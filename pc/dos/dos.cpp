// Placeholder until the DOS lands.
#include "pc/dos/dos.h"

namespace pc {

struct Dos::Impl {
  Machine& machine;
  DosFolders folders;
};

Dos::Dos(Machine& machine, DosFolders folders) : impl_(new Impl{machine, std::move(folders)}) {}
Dos::~Dos() = default;
void Dos::registerProgram(const std::string&, ProgramMain) {}
bool Dos::programExists(const std::string&) const { return false; }
ExecResult Dos::exec(const std::string&, const std::string&) { return {kDosFileNotFound, 0}; }
void Dos::exit(uint8_t code) { throw ProgramExit{code, 0}; }
void Dos::terminate(uint8_t code, uint8_t type) { throw ProgramExit{code, type}; }
int Dos::open(const std::string&, const std::string&) { return -kDosFileNotFound; }
int Dos::create(const std::string&) { return -kDosAccessDenied; }
int32_t Dos::read(int, void*, uint32_t) { return -kDosBadHandle; }
int32_t Dos::write(int, const void*, uint32_t) { return -kDosBadHandle; }
int64_t Dos::seek(int, int64_t, int) { return -kDosBadHandle; }
int Dos::close(int) { return -kDosBadHandle; }
int Dos::remove(const std::string&) { return -kDosFileNotFound; }
int Dos::rename(const std::string&, const std::string&) { return -kDosFileNotFound; }
std::string Dos::hostPathForRead(const std::string&) const { return {}; }
void Dos::writeStdout(const std::string&) {}
std::optional<std::string> Dos::getenv(const std::string&) const { return std::nullopt; }
void Dos::setenv(const std::string&, const std::string&) {}
DosDate Dos::getDate() { return {}; }
bool Dos::setDate(int, int, int) { return false; }
DosTime Dos::getTime() { return {}; }
bool Dos::setTime(int, int, int, int) { return false; }
uint16_t Dos::allocate(uint16_t) { return 0; }
void Dos::free(uint16_t) {}
uint32_t Dos::freeConventionalStart() const { return 0x10000; }
void Dos::int21(Regs&) {}

}  // namespace pc
