// The four tricubic kernel tables against the kernels written out in double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/volume/transform/support/remap_reference.h"
#include "volume/transform/tricubic_tables.h"

namespace {

// Checks four tables that sample a tricubic kernel every 0.01 of distance, so entry i is the
// weight at i / 100 and entry 200 is distance 2. One test compares each entry with the kernel
// evaluated in double, the other pins chosen entries to literals. Both read kTables, whose order
// must match the rows of expected values.
struct TableCase {
  const TricubicTable* table;
  int32_t mode;
};
const TableCase kTables[] = {{&tblC0, InterCubic},
                             {&tblC1, InterBSpline},
                             {&tblC2, InterCatmullRom},
                             {&tblC3, InterBCCubic}};

TEST(TricubicTables, EveryEntryIsTheKernelWithin6e8AndTheTailIsZero) {
  for (const TableCase& c : kTables) {
    for (int i = 0; i <= 200; ++i)
      EXPECT_NEAR(volume_test::ReferenceKernel(c.mode, i / 100.0), double(c.table->v[i]), 6e-8)
          << "mode " << c.mode << " entry " << i;
    for (int i = 201; i < 208; ++i) EXPECT_EQ(0.0f, c.table->v[i]) << "mode " << c.mode;
  }
}

TEST(TricubicTables, TellingEntries) {
  // Entries 0, 50, 100, 150, 199, 200 (distances 0, 0.5, 1, 1.5, 1.99, 2).
  const int at[6] = {0, 50, 100, 150, 199, 200};
  // Rows follow kTables. Entry 199 of the first is (1 - 1.99)(2 - 1.99)(3 - 1.99) / 6 =
  // -0.0016665.
  const double want[4][6] = {{1, 0.5625, 0, -0.0625, -0.0016665, 0},
                             {0.6666667, 0.4791667, 0.1666667, 0.0208333, 0.00000017, 0},
                             {1, 0.5625, 0, -0.0625, -0.0000495, 0},
                             {0.8333333, 0.5270833, 0.0833333, -0.0270833, -0.0000296, 0}};
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(want[t][k], kTables[t].table->v[at[k]], 5e-8)
          << "table " << t << " entry " << at[k];
  // Lagrange and Catmull-Rom interpolate: whole and half distances are exact.
  for (const TricubicTable* t : {&tblC0, &tblC2}) {
    EXPECT_EQ(1.0f, t->v[0]);
    EXPECT_EQ(0.5625f, t->v[50]);
    EXPECT_EQ(0.0f, t->v[100]);
    EXPECT_EQ(-0.0625f, t->v[150]);
    EXPECT_EQ(0.0f, t->v[200]);
  }
  // These two kernels smooth: neighbours at distance 1 keep weight, yet the sum stays 1, as 2/3 +
  // 2 * 1/6 and 5/6 + 2 * 1/12.
  EXPECT_EQ(float(2.0 / 3.0), tblC1.v[0]);
  EXPECT_EQ(float(1.0 / 6.0), tblC1.v[100]);
  EXPECT_EQ(float(5.0 / 6.0), tblC3.v[0]);
  EXPECT_EQ(float(1.0 / 12.0), tblC3.v[100]);
}

}  // namespace
