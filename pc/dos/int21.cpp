// INT 21h: the DOS services the programs call through the interrupt, with
// DOS's register conventions. Names are ASCIZ strings and buffers lie in
// the real-mode address space (DS:DX, ES:DI, ES:BX); errors set the carry
// flag with the error code in AX.
#include <vector>

#include "pc/dos/dos_impl.h"

namespace pc {
namespace {

constexpr uint32_t kMaxPath = 128;  // DOS's longest path, with its NUL

uint32_t linear(uint16_t seg, uint16_t off) { return uint32_t(seg) * 16u + off; }

// The ASCIZ string at seg:off; nothing when it has no end within a path's
// length.
bool readAsciz(Machine& m, uint16_t seg, uint16_t off, std::string& out) {
  out.clear();
  for (uint32_t i = 0; i < kMaxPath; ++i) {
    uint8_t c = m.read8(linear(seg, uint16_t(off + i)));
    if (c == 0) return true;
    out.push_back(char(c));
  }
  return false;
}

void fail(Regs& regs, int error) {
  regs.carry = true;
  regs.setAx(uint16_t(error));
}

}  // namespace

void Dos::int21(Regs& regs) {
  Machine& m = impl_->machine;
  regs.carry = false;
  std::string name, other;
  switch (regs.ah()) {
    case 0x02:  // character output
      writeStdout(std::string(1, char(regs.dl())));
      regs.setAl(regs.dl());
      break;
    case 0x09: {  // "$"-terminated string output
      std::string text;
      for (uint32_t i = 0; i < 0x10000; ++i) {
        uint8_t c = m.read8(linear(regs.ds, uint16_t(regs.dx() + i)));
        if (c == '$') break;
        text.push_back(char(c));
      }
      writeStdout(text);
      regs.setAl('$');
      break;
    }
    case 0x2A: {  // get date
      DosDate d = getDate();
      regs.setCx(uint16_t(d.year));
      regs.setDh(uint8_t(d.month));
      regs.setDl(uint8_t(d.day));
      regs.setAl(uint8_t(d.weekday));
      break;
    }
    case 0x2B:  // set date
      regs.setAl(setDate(regs.cx(), regs.dh(), regs.dl()) ? 0x00 : 0xFF);
      break;
    case 0x2C: {  // get time
      DosTime t = getTime();
      regs.setCh(uint8_t(t.hour));
      regs.setCl(uint8_t(t.minute));
      regs.setDh(uint8_t(t.second));
      regs.setDl(uint8_t(t.hundredths));
      break;
    }
    case 0x2D:  // set time
      regs.setAl(setTime(regs.ch(), regs.cl(), regs.dh(), regs.dl()) ? 0x00 : 0xFF);
      break;
    case 0x3C:    // create (attributes in CX are not kept)
    case 0x3D: {  // open, AL = access
      if (!readAsciz(m, regs.ds, regs.dx(), name)) return fail(regs, kDosPathNotFound);
      int handle = regs.ah() == 0x3C
                       ? impl_->files.create(name, impl_->currentOwner())
                       : impl_->files.openAccess(name, regs.al(), impl_->currentOwner());
      if (handle < 0) return fail(regs, -handle);
      regs.setAx(uint16_t(handle));
      break;
    }
    case 0x3E: {  // close
      int rc = close(regs.bx());
      if (rc < 0) return fail(regs, -rc);
      break;
    }
    case 0x3F: {  // read CX bytes to DS:DX
      std::vector<uint8_t> buffer(regs.cx());
      int32_t got = read(regs.bx(), buffer.data(), regs.cx());
      if (got < 0) return fail(regs, -got);
      m.writeBlock(linear(regs.ds, regs.dx()), buffer.data(), uint32_t(got));
      regs.setAx(uint16_t(got));
      break;
    }
    case 0x40: {  // write CX bytes from DS:DX; CX = 0 cuts the file here
      int handle = regs.bx();
      if (regs.cx() == 0) {
        if (handle >= DosFiles::kFirstHandle) {
          int rc = impl_->files.truncateHere(handle);
          if (rc < 0) return fail(regs, -rc);
        } else if (handle < 0) {
          return fail(regs, kDosBadHandle);
        }
        regs.setAx(0);
        break;
      }
      std::vector<uint8_t> buffer(regs.cx());
      m.readBlock(linear(regs.ds, regs.dx()), buffer.data(), regs.cx());
      int32_t put = write(handle, buffer.data(), regs.cx());
      if (put < 0) return fail(regs, -put);
      regs.setAx(uint16_t(put));
      break;
    }
    case 0x41:  // delete
      if (!readAsciz(m, regs.ds, regs.dx(), name)) return fail(regs, kDosPathNotFound);
      if (int rc = remove(name); rc < 0) return fail(regs, -rc);
      break;
    case 0x42: {  // seek: AL origin, CX:DX offset -> DX:AX position
      uint32_t raw = uint32_t(regs.cx()) << 16 | regs.dx();
      int64_t offset = regs.al() == 0 ? int64_t(raw) : int64_t(int32_t(raw));
      int64_t pos = seek(regs.bx(), offset, regs.al());
      if (pos < 0) return fail(regs, int(-pos));
      regs.setAx(uint16_t(pos));
      regs.setDx(uint16_t(pos >> 16));
      break;
    }
    case 0x4B: {  // exec: DS:DX program, ES:BX parameter block
      if (regs.al() != 0) return fail(regs, kDosInvalidFunction);
      if (!readAsciz(m, regs.ds, regs.dx(), name)) return fail(regs, kDosPathNotFound);
      // Parameter block: environment segment, then the far pointer to the
      // command tail (length byte, characters, CR).
      std::string tail;
      if (regs.es != 0 || regs.bx() != 0) {
        uint32_t block = linear(regs.es, regs.bx());
        uint16_t tailOff = m.read16(block + 2);
        uint16_t tailSeg = m.read16(block + 4);
        uint8_t length = m.read8(linear(tailSeg, tailOff));
        for (uint8_t i = 0; i < length && i < 127; ++i) {
          uint8_t c = m.read8(linear(tailSeg, uint16_t(tailOff + 1 + i)));
          if (c == '\r') break;
          tail.push_back(char(c));
        }
        size_t first = tail.find_first_not_of(" \t");
        tail = first == std::string::npos ? std::string() : tail.substr(first);
      }
      ExecResult result = exec(name, tail);
      if (result.error) return fail(regs, result.error);
      break;
    }
    case 0x4C:  // terminate with AL
      exit(regs.al());
    case 0x4D:  // status word of the last child
      regs.setAx(impl_->lastStatus);
      break;
    case 0x56:  // rename DS:DX to ES:DI
      if (!readAsciz(m, regs.ds, regs.dx(), name) || !readAsciz(m, regs.es, regs.di(), other))
        return fail(regs, kDosPathNotFound);
      if (int rc = rename(name, other); rc < 0) return fail(regs, -rc);
      break;
    default:
      fail(regs, kDosInvalidFunction);
      break;
  }
}

}  // namespace pc
