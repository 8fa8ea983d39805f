// The browser build has no libpng: the page shows frames on its canvas and
// keeps no PNG files, so the encoder only says so.
#include "host/indexed_png.h"

namespace host {

bool encodeIndexedPng(const IndexedImage&, std::vector<uint8_t>&, std::string& error) {
  error = "PNG frames are not written in the browser";
  return false;
}

bool writeIndexedPng(const std::string& path, const IndexedImage&, std::string& error) {
  error = path + ": PNG frames are not written in the browser";
  return false;
}

}  // namespace host
