/*
 * Checks the environment through set, get and the number of stored variables.
 */
#include "pc/dos/environment.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(DosEnvironmentTest, NamesIgnoreCaseEmptyValuesRemoveBadNamesAreIgnored) {
  DosEnvironment env;
  env.set("BLASTER", "A220 I5 D1 T6");
  env.set("ultrasnd", "240,3,3,7,7");
  EXPECT_EQ(env.get("blaster"), "A220 I5 D1 T6");
  EXPECT_EQ(env.get("ULTRASND"), "240,3,3,7,7");
  EXPECT_EQ(env.all().count("ULTRASND"), 1u);
  env.set("BLASTER", "");
  EXPECT_FALSE(env.get("BLASTER"));
  env.set("", "x");
  env.set("A=B", "x");
  env.set("A\nB", "x");
  // Only ULTRASND remains: BLASTER was removed and the three bad names added nothing.
  EXPECT_EQ(env.all().size(), 1u);
  EXPECT_FALSE(env.get("A"));
}

}  // namespace
}  // namespace pc
