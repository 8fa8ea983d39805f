// The --trace file: each JSON line the machine produces, written whole as it
// comes so that a run that ends abruptly still leaves its last events.
// After the first failure nothing more is written.
#pragma once

#include <string>

#include "host/line_file.h"
#include "pc/machine.h"

namespace host {

class TraceFile : public pc::TraceSink {
 public:
  bool open(const std::string& path, std::string& error);
  void line(const std::string& json) override;
  bool close(std::string& error);
  // The first failure of the run ("" while there is none).
  const std::string& firstError() const { return firstError_; }

 private:
  LineFile file_;
  std::string firstError_;
};

}  // namespace host
