#include "host/trace_file.h"

#include <cerrno>
#include <cstring>

namespace host {

TraceFile::~TraceFile() {
  std::string ignored;
  close(ignored);
}

bool TraceFile::open(const std::string& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = path + ": cannot create the trace file: " + std::strerror(errno);
    return false;
  }
  path_ = path;
  return true;
}

void TraceFile::line(const std::string& json) {
  if (!file_) return;
  bool ok = std::fwrite(json.data(), 1, json.size(), file_) == json.size() &&
            std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
  if (!ok && firstError_.empty()) {
    firstError_ = path_ + ": write failed: " + std::strerror(errno);
    std::fprintf(stderr, "lumenf: %s\n", firstError_.c_str());
  }
}

bool TraceFile::close(std::string& error) {
  if (file_) {
    if (std::fclose(file_) != 0 && firstError_.empty()) {
      firstError_ = path_ + ": " + std::strerror(errno);
    }
    file_ = nullptr;
  }
  if (!firstError_.empty()) {
    error = firstError_;
    return false;
  }
  return true;
}

}  // namespace host
