// The split step of the real FFT on one packed row and its mirror row, four elements at
// a time with SSE2.
#pragma once

// Turns elements 1 ... half/2 of `row` and their partners half - k1 of `mirror` (the row
// of the negated other frequencies; the same row when it is its own mirror) with
// SplitButterfly. Element half/2, its own partner's column, is done only when
// `withMiddle` (so that a pair of distinct rows does it once). `twiddles` points at the
// table entry of k1 = 0, W_N0^0.
void SplitRowPair(float* row, float* mirror, int half, const float* twiddles, float c2, bool withMiddle);
