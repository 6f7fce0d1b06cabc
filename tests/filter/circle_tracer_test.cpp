/*
 * Checks CircleTracer, which walks a circle column by column, against the extent tables and
 * against the circle equation. CircleTracerInit sets a tracer up for one radius and mode, each
 * CircleTracerStep moves it one column on, and the tests read y, x and phase straight from the
 * struct between steps. Phase 2 is the finished state, and a finished tracer may still be stepped.
 */
#include "filter/circle_tracer.h"

#include <gtest/gtest.h>

#include "filter/block_band.h"

namespace {

// Extent of column x of a circle of radius r, as the block tables define it.
int32_t TracedExtent(int32_t r, int x, int32_t mode) {
  // Row 0 of the tables is -1 even in column 0, while a tracer of radius 0 holds y 0, so that row
  // is answered without tracing.
  if (r == 0 || x > r) return -1;
  CircleTracer t;
  EXPECT_EQ(CircleTracerInit(&t, r, mode), 1);
  for (int i = 0; i < x; ++i) CircleTracerStep(&t);
  return t.y;
}

}  // namespace

TEST(CircleTracer, ReproducesBothExtentTables) {
  for (int32_t r = 0; r < kExtentRows; ++r) {
    for (int x = 0; x < kBlockPoints; ++x) {
      EXPECT_EQ(TracedExtent(r, x, TRACE_INNER), InnerExtentTable[r][x]) << "inner r " << r << " x " << x;
      EXPECT_EQ(TracedExtent(r, x, TRACE_OUTER), OuterExtentTable[r][x]) << "outer r " << r << " x " << x;
    }
  }
}

TEST(CircleTracer, InnerNeverAboveOuterAndBothReachZero) {
  for (int32_t r : {1, 2, 7, 100, 1000, kMaxTraceRadius}) {
    CircleTracer inner, outer;
    ASSERT_EQ(CircleTracerInit(&inner, r, TRACE_INNER), 1);
    ASSERT_EQ(CircleTracerInit(&outer, r, TRACE_OUTER), 1);
    for (int32_t x = 0; x <= r; ++x) {
      ASSERT_LE(inner.y, outer.y) << "r " << r << " column " << x;
      // The traced points lie within one unit of the true circle.
      const double rest = static_cast<double>(r) * r - static_cast<double>(x) * x;
      // The limit equals (r + 1)^2 - x^2. For r 7 in column 0 it is 64, so outer.y may be 8 at
      // most.
      ASSERT_LE(static_cast<double>(outer.y) * outer.y, rest + 2.0 * r + 1) << "r " << r << " column " << x;
      ASSERT_GE(static_cast<double>(inner.y + 1) * (inner.y + 1), rest - 2.0 * r - 1) << "r " << r << " column " << x;
      CircleTracerStep(&inner);
      CircleTracerStep(&outer);
    }
    EXPECT_EQ(inner.phase, 2);
    EXPECT_EQ(outer.phase, 2);
    EXPECT_EQ(inner.y, 0);
    EXPECT_EQ(outer.y, 0);
  }
}

TEST(CircleTracer, SmallRadiiStartFinishedAndStay) {
  for (int32_t r : {-1, 0}) {
    CircleTracer t;
    ASSERT_EQ(CircleTracerInit(&t, r, TRACE_INNER), 1);
    EXPECT_EQ(t.phase, 2);
    for (int i = 0; i < 5; ++i) CircleTracerStep(&t);
    EXPECT_EQ(t.y, r);
    EXPECT_EQ(t.x, 5);
  }
}

TEST(CircleTracer, InitRefusesAndLeavesTracerUnchanged) {
  EXPECT_EQ(CircleTracerInit(nullptr, 3, TRACE_OUTER), 0);
  struct Refusal {
    int32_t radius;
    int32_t mode;
  };
  for (const Refusal& c : {Refusal{3, 2}, Refusal{3, -1}, Refusal{-2, TRACE_INNER},
                           Refusal{kMaxTraceRadius + 1, TRACE_OUTER}}) {
    // Filled with recognisable values, so that a field written before the refusal shows.
    CircleTracer t{11, 12, 13, 14, 1, 0};
    EXPECT_EQ(CircleTracerInit(&t, c.radius, c.mode), 0) << c.radius << " " << c.mode;
    EXPECT_EQ(t.radius, 11);
    EXPECT_EQ(t.y, 12);
    EXPECT_EQ(t.x, 13);
    EXPECT_EQ(t.decision, 14);
    EXPECT_EQ(t.phase, 1);
    EXPECT_EQ(t.mode, 0);
  }
}
