/*
 * Checks parseDosName against a table that pairs names with the result expected of them. Accepted
 * names must come back in upper case with the location their prefix selects, while refused ones
 * must give error 3. The loop runs the rows in order, and they share no state.
 */
#include "pc/dos/names.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

struct NameCase {
  std::string name;
  uint16_t error;
  DosLocation location;
  std::string file;
};

TEST(DosNames, AcceptsBareAndDriveCNamesAndRefusesTheRest) {
  using L = DosLocation;
  // The name with an embedded NUL passes its length, 5, because a bare literal would stop at the
  // NUL and test just "AB".
  const NameCase cases[] = {
      {"lumenf.nfo", 0, L::Current, "LUMENF.NFO"},
      {"LUMENF.EXE", 0, L::Current, "LUMENF.EXE"},
      {"C:\\LUMENF.CFG", 0, L::DriveC, "LUMENF.CFG"},
      {"c:/lumenf.mxo", 0, L::DriveC, "LUMENF.MXO"},
      {"c:lumenf.cfg", 0, L::DriveC, "LUMENF.CFG"},
      {"FOTOS.XPL", 0, L::Current, "FOTOS.XPL"},
      {"README", 0, L::Current, "README"},
      {"README.", 0, L::Current, "README"},
      {"A-B_C~1.$$$", 0, L::Current, "A-B_C~1.$$$"},
      {"12345678.123", 0, L::Current, "12345678.123"},
      // refused
      {"", 3, L::Current, ""},
      {".", 3, L::Current, ""},
      {"..", 3, L::Current, ""},
      {"..\\lumenf.exe", 3, L::Current, ""},
      {"../lumenf.exe", 3, L::Current, ""},
      {"C:\\..\\X", 3, L::DriveC, ""},
      {"C:\\SUB\\X.TXT", 3, L::DriveC, ""},
      {"SUB/X.TXT", 3, L::Current, ""},
      {"D:\\X.TXT", 3, L::Current, ""},
      {"a:x", 3, L::Current, ""},
      {"/etc/passwd", 3, L::Current, ""},
      {"\\X.TXT", 3, L::Current, ""},
      {"123456789.TXT", 3, L::Current, ""},
      {"NAME.TEXT", 3, L::Current, ""},
      {"A.B.C", 3, L::Current, ""},
      {std::string("AB\0CD", 5), 3, L::Current, ""},
      {"A B", 3, L::Current, ""},
      {"*.CFG", 3, L::Current, ""},
      {"C:", 3, L::DriveC, ""},
      {"C:\\", 3, L::DriveC, ""},
  };
  for (const NameCase& c : cases) {
    // Puts the name into failure messages, since the expectations below are the same for every
    // row.
    SCOPED_TRACE("name \"" + c.name + "\"");
    DosName parsed = parseDosName(c.name);
    EXPECT_EQ(parsed.error, c.error);
    // For a refused name the location and file columns are not compared.
    if (c.error == 0) {
      EXPECT_EQ(parsed.location, c.location);
      EXPECT_EQ(parsed.file, c.file);
    }
  }
}

}  // namespace
}  // namespace pc
