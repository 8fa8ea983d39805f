// The --trace file: each JSON line the machine produces, flushed as it comes
// so that a run that ends abruptly still leaves its last events.
#pragma once

#include <cstdio>
#include <string>

#include "pc/machine.h"

namespace host {

class TraceFile : public pc::TraceSink {
 public:
  ~TraceFile() override;
  bool open(const std::string& path, std::string& error);
  void line(const std::string& json) override;
  bool close(std::string& error);

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string firstError_;
};

}  // namespace host
