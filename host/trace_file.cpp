/*
 * Appends lines to a file and keeps the first append or close failure in firstError_, which close
 * hands back.
 */
#include "host/trace_file.h"

namespace host {

bool TraceFile::open(const std::string& path, std::string& error) {
  std::string why;
  if (!file_.open(path, why)) {
    error = path + ": cannot create the trace file: " + why;
    return false;
  }
  return true;
}

void TraceFile::line(const std::string& json) {
  if (!file_.isOpen() || !firstError_.empty()) return;
  std::string error;
  if (!file_.append(json + "\n", error)) firstError_ = error;
}

bool TraceFile::close(std::string& error) {
  std::string why;
  // The file is closed even after a failed append, whose error then outranks this one.
  if (!file_.close(why) && firstError_.empty()) firstError_ = why;
  if (!firstError_.empty()) {
    error = firstError_;
    return false;
  }
  return true;
}

}  // namespace host
