/*
 * Assembles the whole archive in memory. writeArchive takes the member order from archiveOrder,
 * appends the members behind the bytes of launcherImage and closes with the directory made from
 * the entries gathered on the way. Offsets are read off the length of the growing output, so the
 * image must go in first and an entry must be recorded before its bytes are appended. A refused
 * name or size throws, and no partial archive is returned.
 */
#include "content/archive_writer.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "formats/archive_format.h"

namespace content {
namespace {

// Stores the low byte first, as MZ header fields need: 400 (0x190) becomes 0x90, 0x01. Both bytes
// must already exist, since nothing here grows the buffer.
void putU16(Bytes& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void checkName(const std::string& name) {
  if (!formats::validMemberName(name)) {
    throw std::invalid_argument("archive member name not upper case 8.3: \"" + name + "\"");
  }
  if (name == kLoaderName) {
    throw std::invalid_argument("archive member name \"" + name +
                                "\" is the launcher image's own entry");
  }
}

}  // namespace

const std::vector<std::string>& tableOfContents() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {kLoaderName,    "NDTIT2.MOD",   "MAIN2.MOD",    "SKMOTION.MOD",
                                  "PRESEN00.PIX", "PRESEN00.PAL", "PRESEN01.PIX", "PRESEN01.PAL",
                                  "LOGO2.PIX",    "LOGO1.PIX",    "LOGO1.PAL",    "24000.PIX",
                                  "24000.PAL",    "ORBLORD.PIX",  "ORBLORD.PAL",  "LANDTOP.LZ3",
                                  "LANDGND.LZ3",  "LANDSPLX.DAT", "LANDSPLY.DAT", "LANDSPLH.DAT",
                                  "LANDSPLA.DAT", "LAND.PAL",     "PLASM.PAL",    "REMAP.DAT",
                                  "FBACK.GI4",    "DBACK.GI4",    "F0.FIG",       "F1.FIG",
                                  "F2.FIG",       "F3.FIG",       "D0.FIG",       "PL.PIX",
                                  "PL.PAL",       "CHAOS4C2.PIX", "CHAOS4C2.PAL", "FOTO0.PAL"};
    // The names above take indices 0 to 35, so NAME0.PIX is 36; three names a round reach 59, and
    // the last five make 65.
    for (int k = 0; k < 8; ++k) {
      std::string d = std::to_string(k);
      n.push_back("NAME" + d + ".PIX");
      n.push_back("FOTO" + d + ".PIX");
      n.push_back("FOTO" + d + ".NET");
    }
    for (const char* s : {"FOTOS.XPL", "WAVHS.DAT", "WAVTEX.PIX", "WAVMAP.DAT", "WAVTEX.PAL"}) {
      n.push_back(s);
    }
    return n;
  }();
  return names;
}

std::vector<std::string> archiveOrder(const Registry& registry) {
  std::vector<std::string> order;
  std::set<std::string> listed;
  for (const std::string& name : tableOfContents()) {
    // Recorded even when the registry lacks it; this keeps the second loop from adding a table
    // name twice.
    listed.insert(name);
    if (registry.has(name)) order.push_back(name);
  }
  // The registry's map is sorted already, so the rest come out sorted.
  for (const auto& [name, bytes] : registry.members()) {
    if (!listed.count(name)) order.push_back(name);
  }
  return order;
}

Bytes launcherImage() {
  Bytes image(kLauncherImageSize, 0);
  constexpr size_t kHeaderParagraphs = 2;  // 32-byte header, code follows
  image[0] = 'M';
  image[1] = 'Z';
  putU16(image, 2, kLauncherImageSize % 512);          // bytes in the last page
  putU16(image, 4, (kLauncherImageSize + 511) / 512);  // pages, the last one partial
  putU16(image, 6, 0);                                 // no relocations
  putU16(image, 8, kHeaderParagraphs);                 // header size in paragraphs
  putU16(image, 10, 0x0010);                           // minimum extra paragraphs
  putU16(image, 12, 0x0010);                           // maximum: the stack, no more
  // The load image is 1936 - 32 = 1904 bytes, exactly 119 paragraphs, so the stack starts right
  // behind it and SP 0x0100 spans the 256 bytes of the 16 extra paragraphs.
  putU16(image, 14, (kLauncherImageSize - kHeaderParagraphs * 16 + 15) / 16);  // SS past the code
  putU16(image, 16, 0x0100);                                                   // SP
  putU16(image, 20, 0);                                                        // IP
  putU16(image, 22, 0);                                                        // CS
  putU16(image, 24, 0x1C);  // relocation table offset
  // push cs; pop ds; mov dx, msg; mov ah, 9; int 21h; mov ax, 4C00h; int 21h
  const uint8_t code[] = {0x0E, 0x1F, 0xBA, 0x0F, 0x00, 0xB4, 0x09, 0xCD,
                          0x21, 0xB8, 0x00, 0x4C, 0xCD, 0x21, 0x90};
  // The message follows the 15 code bytes directly, which is why mov dx holds 000Fh; code of
  // another length needs another operand. Function 9 stops at the '$', so the C terminator is not
  // copied.
  const char message[] = "Lumenflare\r\n$";
  size_t at = kHeaderParagraphs * 16;
  std::copy(std::begin(code), std::end(code), image.begin() + at);
  std::copy(message, message + sizeof(message) - 1, image.begin() + at + sizeof(code));
  return image;
}

Bytes writeArchive(const Registry& registry) {
  std::vector<std::string> order = archiveOrder(registry);
  Bytes out = launcherImage();
  std::vector<formats::ArchiveEntry> entries;
  entries.push_back({kLoaderName, uint32_t(kLoaderOffset), uint32_t(kLoaderSize)});
  for (const std::string& name : order) {
    checkName(name);
    const Bytes& bytes = registry.member(name);
    // Members of 1234, 64000 and 768 bytes start at 1936, 3170 and 67170. An empty member shares
    // its offset with whatever follows it.
    const uint64_t offset = out.size();
    // Compared in 64 bits, before the casts below could cut the value.
    if (offset + bytes.size() > 0xFFFFFFFFu) throw std::length_error("archive larger than 4 GiB");
    entries.push_back({name, uint32_t(offset), uint32_t(bytes.size())});
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  const uint64_t directory = out.size();
  const uint64_t tail = entries.size() * formats::kArchiveEntrySize + formats::kArchiveTrailerSize;
  if (directory + tail > 0xFFFFFFFFu) throw std::length_error("archive larger than 4 GiB");
  const Bytes table = formats::encodeArchiveDirectory(entries, uint32_t(directory));
  out.insert(out.end(), table.begin(), table.end());
  return out;
}

}  // namespace content
