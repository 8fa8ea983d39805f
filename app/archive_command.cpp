// The host's reader of the archive at the end of lumenf.exe. It trusts
// nothing in the file: every field is checked against the file's size before
// it is used, in 64-bit arithmetic, so a damaged file gives a message.
#include "app/archive_command.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/archive_format.h"
#include "formats/bytes.h"

namespace app {
namespace {

// The layout's numbers are the loader's; the checks here are stricter and
// name what is wrong, for a person repairing a file.
constexpr uint32_t kMagic = formats::kArchiveMagic;
// Both sizes are widened to uint64_t, so the sums and products built from them stay in 64-bit
// arithmetic.
constexpr uint64_t kTrailer = formats::kArchiveTrailerSize;
constexpr uint64_t kEntry = formats::kArchiveEntrySize;

// One member with its place already made absolute: the file stores a distance back from the
// directory, and openArchive turns it into an offset from the start of the file.
struct Entry {
  std::string name;
  uint64_t offset = 0;
  uint64_t size = 0;
};

// Filled by openArchive. Once that returns true, offset + size <= directory < fileSize holds for
// each entry, and the other functions rely on this instead of checking bounds again. After a
// failure the contents may be partial.
struct Archive {
  uint64_t fileSize = 0;
  uint64_t directory = 0;
  uint32_t count = 0;
  // The trailer's second copy of the count. openArchive passes it on unchecked and verify compares
  // it, so list and extract still work when the copies differ.
  uint32_t countAgain = 0;
  std::vector<Entry> entries;
};

// Reads exactly n bytes at an absolute offset; a short read is a failure. The stream's state is
// cleared first because an earlier short read leaves failbit set, and seekg would then do nothing.
// With n = 0 it succeeds.
bool readAt(std::ifstream& in, uint64_t at, uint8_t* dest, size_t n) {
  in.clear();
  in.seekg(static_cast<std::streamoff>(at));
  in.read(reinterpret_cast<char*>(dest), static_cast<std::streamsize>(n));
  return static_cast<size_t>(in.gcount()) == n;
}

// Reads and checks the trailer, the directory and every entry's bounds.
// On failure `error` says what is wrong.
bool openArchive(const std::string& path, Archive& archive, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return false;
  }
  in.seekg(0, std::ios::end);
  std::streamoff end = in.tellg();
  // tellg reports failure as -1. This has to be tested before the cast below, where -1 would
  // become an enormous unsigned size.
  if (end < 0) {
    error = "cannot be read";
    return false;
  }
  archive.fileSize = static_cast<uint64_t>(end);
  // Without this test the subtraction in the next read would wrap for a file shorter than the
  // trailer.
  if (archive.fileSize < kTrailer) {
    error = "too short for an archive trailer (" + std::to_string(archive.fileSize) + " bytes)";
    return false;
  }
  uint8_t trailer[kTrailer];
  if (!readAt(in, archive.fileSize - kTrailer, trailer, kTrailer)) {
    error = "cannot read the trailer";
    return false;
  }
  const formats::ArchiveTrailerFields fields = formats::decodeArchiveTrailer(trailer);
  if (fields.magic != kMagic) {
    std::ostringstream s;
    s << "no archive trailer (magic 0x" << std::hex << std::uppercase << fields.magic
      << ", expected 0xDF73B489)";
    error = s.str();
    return false;
  }
  archive.count = fields.count;
  archive.countAgain = fields.countAgain;
  const uint64_t tail = fields.tail;
  // The product needs 64 bits: 0x08000000 entries of 32 bytes plus the 16-byte trailer make
  // 0x100000010, which 32 bits would cut to 16, and a tail of 16 would then look right.
  const uint64_t wanted = static_cast<uint64_t>(archive.count) * kEntry + kTrailer;
  if (tail != wanted) {
    error = "directory size " + std::to_string(tail) + " does not match " +
            std::to_string(archive.count) + " entries (" + std::to_string(wanted) + " bytes)";
    return false;
  }
  // A count and tail that agree with each other can still be too large for the file. This keeps
  // the subtraction below from wrapping, and it also limits the buffer for the directory to less
  // than the file's size, whatever count the trailer claims.
  if (tail > archive.fileSize) {
    error = "directory of " + std::to_string(archive.count) + " entries starts before the file";
    return false;
  }
  archive.directory = archive.fileSize - tail;
  std::vector<uint8_t> raw(static_cast<size_t>(archive.count) * kEntry);
  if (!readAt(in, archive.directory, raw.data(), raw.size())) {
    error = "cannot read the directory";
    return false;
  }
  for (uint32_t i = 0; i < archive.count; ++i) {
    formats::ArchiveEntryFields fields =
        formats::decodeArchiveEntry(&raw[static_cast<size_t>(i) * kEntry]);
    Entry entry;
    entry.name = std::move(fields.name);
    const uint64_t distance = fields.distance;
    entry.size = fields.size;
    std::string which = "entry " + std::to_string(i + 1) + " (\"" + entry.name + "\")";
    // Tested before the subtraction that gives the offset, which would otherwise wrap. A distance
    // equal to the directory's position is accepted and means offset 0.
    if (distance > archive.directory) {
      error = which + " starts " + std::to_string(distance - archive.directory) +
              " bytes before the file";
      return false;
    }
    entry.offset = archive.directory - distance;
    // Same as asking whether offset + size goes past the directory, but without an addition. With
    // the directory at 1000 and a distance of 300 the offset is 700, so 300 bytes just fit and 301
    // are refused.
    if (entry.size > distance) {
      error = which + " of " + std::to_string(entry.size) + " bytes at offset " +
              std::to_string(entry.offset) + " runs past the directory at " +
              std::to_string(archive.directory);
      return false;
    }
    archive.entries.push_back(entry);
  }
  return true;
}

// Compares without regard to ASCII case. It must fold letters as upperName does, since extract
// picks members with one and drops repeats with the other.
bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (formats::asciiUpper(a[i]) != formats::asciiUpper(b[i])) return false;
  }
  return true;
}

// Gives the key under which verify and extract keep names in their sets, so that names differing
// only in case count as one.
std::string upperName(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = formats::asciiUpper(c);
  return u;
}

// A member name becomes a file name on extraction: only plain names with the
// characters DOS allows, never a path.
bool safeFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              std::strchr("._-!#$%&'()@^{}~", c) != nullptr;
    // strchr also finds the terminating zero of its list, so a zero byte in the name would pass as
    // allowed without the separate test.
    if (!ok || c == 0) return false;
  }
  return true;
}

int usage(std::ostream& err) {
  err << "usage: lumenf archive list FILE\n"
         "       lumenf archive extract FILE NAME DIR\n"
         "       lumenf archive extract FILE --all DIR\n"
         "       lumenf archive verify FILE\n"
         "  list     the members: name, absolute offset, size\n"
         "  extract  writes a member (or all) into DIR under its own name\n"
         "  verify   checks the trailer, the directory and every member's place\n";
  return 2;
}

// Returns the exit status along with printing, so a caller can report and leave in one statement.
int fail(std::ostream& err, const std::string& file, const std::string& what) {
  err << "lumenf archive: " << file << ": " << what << "\n";
  return 1;
}

// Shows members in directory order. It asks no more than openArchive does, so an archive with
// repeated names or overlapping members is still listed.
int list(const std::string& file, std::ostream& out, std::ostream& err) {
  Archive archive;
  std::string error;
  if (!openArchive(file, archive, error)) return fail(err, file, error);
  for (const Entry& e : archive.entries) {
    out << std::left << std::setw(24) << e.name << std::right << std::setw(10) << e.offset
        << std::setw(10) << e.size << "\n";
  }
  return 0;
}

// Adds to openArchive's bounds checks the ones that need the whole directory: equal counts, names
// present and unique, and no shared bytes. The first fault found ends the run.
int verify(const std::string& file, std::ostream& out, std::ostream& err) {
  Archive archive;
  std::string error;
  if (!openArchive(file, archive, error)) return fail(err, file, error);
  if (archive.countAgain != archive.count) {
    return fail(err, file,
                "the trailer's two entry counts differ (" + std::to_string(archive.count) +
                    " and " + std::to_string(archive.countAgain) + ")");
  }
  std::set<std::string> seen;
  for (size_t i = 0; i < archive.entries.size(); ++i) {
    const Entry& e = archive.entries[i];
    if (e.name.empty()) return fail(err, file, "entry " + std::to_string(i + 1) + " has no name");
    if (!seen.insert(upperName(e.name)).second) {
      return fail(err, file, "member name \"" + e.name + "\" appears twice");
    }
  }
  // Members may sit anywhere in front of the directory (the first one lies
  // inside the launcher image), but no two share a byte.
  std::vector<const Entry*> byOffset;
  for (const Entry& e : archive.entries) {
    // An empty member owns no byte, so it may lie anywhere, even inside another member. Left in,
    // one at offset 50 within a member covering 0 to 99 would be reported as an overlap.
    if (e.size > 0) byOffset.push_back(&e);
  }
  // Sorting pointers leaves archive.entries in directory order. They stay valid because the vector
  // no longer changes.
  std::stable_sort(byOffset.begin(), byOffset.end(),
                   [](const Entry* a, const Entry* b) { return a->offset < b->offset; });
  // Comparing neighbours is enough: if each member ends no later than the next one starts, members
  // further apart cannot meet either. The sum cannot overflow, as openArchive has bounded it by
  // the directory's position.
  for (size_t i = 1; i < byOffset.size(); ++i) {
    const Entry& before = *byOffset[i - 1];
    const Entry& after = *byOffset[i];
    if (before.offset + before.size > after.offset) {
      return fail(err, file,
                  "members \"" + before.name + "\" and \"" + after.name + "\" overlap at offset " +
                      std::to_string(after.offset));
    }
  }
  out << file << ": ok, " << archive.count << " members, directory at " << archive.directory
      << "\n";
  return 0;
}

// Writes one member into dir, replacing a file of that name. The name is checked before anything
// is read or created, because it becomes part of the target path. The entry must come from a
// successful openArchive, which keeps the buffer's size within the file's.
bool extractOne(std::ifstream& in, const Entry& e, const std::filesystem::path& dir,
                std::string& error) {
  if (!safeFileName(e.name)) {
    error = "member name \"" + e.name + "\" is not a plain file name; not extracted";
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(e.size));
  if (!readAt(in, e.offset, bytes.data(), bytes.size())) {
    error = "cannot read member " + e.name;
    return false;
  }
  std::filesystem::path target = dir / e.name;
  std::ofstream outFile(target, std::ios::binary | std::ios::trunc);
  outFile.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
  // A failed open also shows here, since writing to a stream that is not open sets its error
  // state.
  if (!outFile) {
    error = "cannot write " + target.string();
    return false;
  }
  return true;
}

// Writes the first member called name, or with "--all" the first of each name. Members written
// before a failure stay in the folder.
int extract(const std::string& file, const std::string& name, const std::string& dirName,
            std::ostream& out, std::ostream& err) {
  Archive archive;
  std::string error;
  if (!openArchive(file, archive, error)) return fail(err, file, error);
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(err, file, "cannot be opened");
  std::filesystem::path dir = dirName;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The result of create_directories is not used; what counts is whether a folder is there now,
  // which also covers one that existed before. The folder is made before the name is looked up, so
  // it appears even when no member matches.
  if (!std::filesystem::is_directory(dir)) {
    return fail(err, dirName, "cannot be made a directory");
  }
  const bool all = name == "--all";
  std::set<std::string> done;
  int count = 0;
  for (const Entry& e : archive.entries) {
    if (!all && !sameName(e.name, name)) continue;
    // The reader takes the first entry of a name; so does the extraction.
    if (!done.insert(upperName(e.name)).second) continue;
    if (!extractOne(in, e, dir, error)) return fail(err, file, error);
    out << e.name << "\n";
    ++count;
    if (!all) break;
  }
  // With "--all" an archive without members is a success; a single name that matches nothing is an
  // error.
  if (!all && count == 0) return fail(err, file, "no member named \"" + name + "\"");
  return 0;
}

}  // namespace

// Each command requires its exact number of arguments, argv[0] included, so a missing or extra one
// gives the usage text before any file is opened.
int archiveCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc < 2) return usage(err);
  const std::string command = argv[1];
  if (command == "list" && argc == 3) return list(argv[2], out, err);
  if (command == "verify" && argc == 3) return verify(argv[2], out, err);
  if (command == "extract" && argc == 5) return extract(argv[2], argv[3], argv[4], out, err);
  return usage(err);
}

int archiveCommand(int argc, char** argv) {
  return archiveCommand(argc, argv, std::cout, std::cerr);
}

}  // namespace app
