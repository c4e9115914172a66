/*
 * Checks the library's version record: repeated calls return one address, the name and target code
 * are fixed, and the version text agrees with the numeric fields.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "version_info.h"
#include "zylr.h"

TEST(LibVersion, SameConstantRecordOnEveryCall) {
  const LibraryVersion* a = zylrGetLibVersion();
  const LibraryVersion* b = zylrGetLibVersion();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
}

TEST(LibVersion, NameAndTargetCode) {
  const LibraryVersion* v = zylrGetLibVersion();
  EXPECT_STREQ(v->name, "zylRR SSE2 (j4)");
  // Compares all four bytes, including the two zeros, where a string comparison would stop at the
  // first.
  EXPECT_EQ(0, std::memcmp(v->targetCode, "j4\0\0", 4));
}

TEST(LibVersion, VersionTextMatchesNumbers) {
  const LibraryVersion* v = zylrGetLibVersion();
  // Numbers 1, 2, 3 and build 4 would read "1.2.3 (r4)".
  const std::string want = std::to_string(v->major) + "." + std::to_string(v->minor) + "." +
                           std::to_string(v->update) + " (r" + std::to_string(v->build) + ")";
  EXPECT_EQ(want, v->version);
  EXPECT_EQ(ZYLR_VERSION_MAJOR, v->major);
  EXPECT_EQ(ZYLR_VERSION_BUILD, v->build);
}

TEST(LibVersion, BuildDateIsMonthDayYear) {
  // regex_match must consume the whole string. The day has one space before it and no padding, so
  // the two-space form that __DATE__ gives for days below 10 does not match.
  const std::regex form("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [1-9][0-9]? [0-9]{4}");
  EXPECT_TRUE(std::regex_match(std::string(zylrGetLibVersion()->buildDate), form))
      << zylrGetLibVersion()->buildDate;
}
