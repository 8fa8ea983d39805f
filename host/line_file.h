// A text file written a whole line at a time (the frame log, the trace): each
// line is one write, so a run that ends abruptly leaves every line it wrote,
// and a line that could not be written whole (a full disk, a file size
// limit) is cut off again, so the file never ends in half a line.
#pragma once

#include <string>

namespace host {

class LineFile {
 public:
  LineFile() = default;
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  // Creates or empties `path`. False with the system's reason.
  bool open(const std::string& path, std::string& error);
  bool isOpen() const { return fd_ >= 0; }
  // Appends `text` (a line with its newline). False with a message naming
  // the file; nothing of the line is left behind then.
  bool append(const std::string& text, std::string& error);
  bool close(std::string& error);

 private:
  int fd_ = -1;
  std::string path_;
  long long goodBytes_ = 0;
};

}  // namespace host
