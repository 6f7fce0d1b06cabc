#include "filter/circle_tracer.h"

namespace {

// 2((x+1)x + (y-2)y - r^2) + 3: the midpoint value that decides, at the end of the
// first octant, whether the point below the current one is still inside the circle.
// Formed in 64 bits; the result is small near the octant boundary.
int32_t SecondOctantDecision(int64_t x, int64_t y, int64_t r) {
  return static_cast<int32_t>(2 * ((x + 1) * x + (y - 2) * y - r * r) + 3);
}

void FinishTrace(CircleTracer& t) {
  t.phase = 2;
  t.x += 1;
}

// The second octant: moves down until the column changes (outer trace) or the lowest
// point of the column is reached (inner trace).
void StepSecondOctant(CircleTracer& t) {
  if (t.y <= 0) {
    FinishTrace(t);
    return;
  }
  const bool inner = t.mode == TRACE_INNER;
  for (;;) {
    if (t.decision >= 0) {
      t.decision += 6 - 4 * t.y;
      t.y -= 1;
    } else {
      t.decision += 4 * (t.x - t.y) + 10;
      t.x += 1;
      t.y -= 1;
      if (!inner) return;
    }
    if (inner && (t.decision < 0 || t.y == 0)) return;
    if (t.y <= 0) {
      FinishTrace(t);
      return;
    }
  }
}

void EnterSecondOctant(CircleTracer& t) {
  t.phase = 1;
  t.decision = SecondOctantDecision(t.x, t.y, t.radius);
  StepSecondOctant(t);
}

// The first octant: one column a step. The inner trace may cross into the second
// octant within the same step when the new column reaches lower than its first point.
void StepFirstOctant(CircleTracer& t) {
  if (t.x < t.y) {
    if (t.decision < 0) {
      t.decision += 4 * t.x + 6;
    } else {
      t.decision += 4 * (t.x - t.y) + 10;
      t.y -= 1;
    }
    t.x += 1;
    if (t.x < t.y) return;
    if (t.mode == TRACE_OUTER || t.y == 0) return;
    if (SecondOctantDecision(t.x, t.y, t.radius) < 0) return;
  }
  EnterSecondOctant(t);
}

}  // namespace

int CircleTracerInit(CircleTracer* tracer, int32_t radius, int32_t mode) {
  if (tracer == nullptr || (mode != TRACE_OUTER && mode != TRACE_INNER) || radius < -1 ||
      radius > kMaxTraceRadius)
    return 0;
  tracer->radius = radius;
  tracer->y = radius;
  tracer->x = 0;
  tracer->decision = 3 - 2 * radius;
  tracer->phase = radius <= 0 ? 2 : 0;
  tracer->mode = mode;
  return 1;
}

void CircleTracerStep(CircleTracer* tracer) {
  CircleTracer& t = *tracer;
  switch (t.phase) {
    case 0: StepFirstOctant(t); break;
    case 1: StepSecondOctant(t); break;
    default: t.x += 1; break;
  }
}
