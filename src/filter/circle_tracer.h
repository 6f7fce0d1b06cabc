// An integer midpoint-circle rasteriser that traces one quarter circle column by
// column. The band walk keeps two of them per axis: the inner circle traced by its
// lowest point in each column, the outer one by its highest.
#pragma once

#include <cstdint>

enum CircleTraceMode : int32_t {
  TRACE_OUTER = 0,  // after each step `y` is the highest point of the new column
  TRACE_INNER = 1,  // after each step `y` is the lowest point of the new column
};

// The largest radius a trace accepts: its squared value, doubled, still fits 32 bits.
// Grids of up to 16384 points per axis never need more.
constexpr int32_t kMaxTraceRadius = 32767;

struct CircleTracer {
  int32_t radius;    // -1 or more
  int32_t y;         // extent of the current column
  int32_t x;         // current column
  int32_t decision;  // midpoint decision value
  int32_t phase;     // 0 first octant (steps along x), 1 second octant (along y), 2 finished
  int32_t mode;      // CircleTraceMode
};

// Starts a trace at column 0 with `y` = `radius`; radii 0 and -1 start finished.
// Returns 0, leaving the tracer unchanged, for a null tracer, an unknown mode or a
// radius outside -1 ... kMaxTraceRadius.
int CircleTracerInit(CircleTracer* tracer, int32_t radius, int32_t mode);

// Advances to the next column; a finished trace keeps its extent.
void CircleTracerStep(CircleTracer* tracer);
