// Fuzzes the archive reader's parsing. The input is the file without the
// trailer's magic, which is put in front of the last 12 bytes (so that the
// fuzzer reaches the directory at once) unless the first byte is odd, in
// which case the input is the whole file as it stands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/archive_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace formats;
  if (size < 13) return 0;
  std::vector<uint8_t> file;
  if (data[0] & 1) {
    file.assign(data, data + size);
  } else {
    file.assign(data, data + size - 12);
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(kArchiveMagic >> (8 * i)));
    file.insert(file.end(), data + size - 12, data + size);
  }
  ArchiveTrailer where;
  if (!parseArchiveTrailer(file.data() + file.size() - kArchiveTrailerSize, file.size(), where))
    return 0;
  // The trailer said the directory lies inside the file.
  if (uint64_t(where.directoryStart) + uint64_t(where.count) * kArchiveEntrySize +
          kArchiveTrailerSize !=
      file.size())
    abort();
  auto entries =
      parseArchiveDirectory(file.data() + where.directoryStart, where.count, where.directoryStart);
  for (const ArchiveEntry& e : entries) {
    if (e.size != 0 && e.offset > where.directoryStart) abort();
    if (e.name.size() > kArchiveNameSize) abort();
    if (!nameMatch(e.name.c_str(), e.name.c_str())) abort();  // a name matches itself
    nameMatch(e.name.c_str(), "LOGO?.*");
  }
  return 0;
}
