// Program start and end: exec runs a registered program nested, in this
// process, and turns every way of leaving it into a DOS status word
// (termination type << 8 | exit code).
#include <exception>

#include "pc/dos/dos_impl.h"

namespace pc {
namespace {

std::string lowerName(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

}  // namespace

void Dos::registerProgram(const std::string& name, ProgramMain main) {
  impl_->programs[lowerName(name)] = std::move(main);
}

bool Dos::programExists(const std::string& name) const {
  return impl_->programs.count(lowerName(name)) != 0;
}

ExecResult Dos::exec(const std::string& name, const std::string& tail) {
  Impl& s = *impl_;
  s.machine.poll();
  std::string program = lowerName(name);
  auto found = s.programs.find(program);
  if (found == s.programs.end()) return {kDosFileNotFound, 0};
  if (s.processes.size() >= Impl::kMaxNesting) return {kDosNoMemory, 0};
  ProgramMain main = found->second;  // the registry may change while it runs

  int parent = s.currentOwner();
  int id = s.nextProcessId++;
  s.processes.push_back({program, id});
  s.machine.pushProgram(program);
  s.machine.trace("start", {{"program", program}, {"args", tail}});

  // Files and memory of the program go when it ends; a resident program
  // leaves them to its parent.
  auto end = [&](bool resident) {
    if (resident) {
      s.files.handOver(id, parent);
      s.memory.handOver(id, parent);
    } else {
      s.files.closeAllOf(id);
      s.memory.freeAllOf(id);
    }
    s.processes.pop_back();
    s.machine.popProgram();
  };

  uint16_t status = 0;
  bool resident = false;
  try {
    Program run{s.machine, program, tail};
    status = uint16_t(main(run) & 0xFF);
  } catch (const ProgramExit& exit) {
    status = uint16_t(exit.type << 8 | exit.code);
    resident = exit.type == 3;
  } catch (const HostQuit&) {
    end(false);
    throw;
  } catch (const std::exception& error) {
    // A fault inside the program ends that program only, as a critical
    // error would; its parent goes on.
    if (OutputSink* sink = s.machine.outputSink()) {
      sink->message(program + " ended by a fatal error: " + error.what());
    }
    status = 0x02FF;
  } catch (...) {
    if (OutputSink* sink = s.machine.outputSink())
      sink->message(program + " ended by a fatal error");
    status = 0x02FF;
  }
  end(resident);
  s.lastStatus = status;
  s.machine.trace("exit", {{"program", program}, {"status", int64_t(status)}});
  return {0, status};
}

void Dos::exit(uint8_t code) { throw ProgramExit{code, 0}; }

void Dos::terminate(uint8_t code, uint8_t type) { throw ProgramExit{code, type}; }

}  // namespace pc
